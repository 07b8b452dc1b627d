object dmCatalog: TdmCatalog
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  OnDestroy = DataModuleDestroy
  Height = 286
  Width = 412
  object tmrAutoSave: TTimer
    Interval = 60000
    OnTimer = tmrAutoSaveTimer
    Left = 40
    Top = 16
  end
  object alMain: TActionList
    Images = ilSmall
    Left = 120
    Top = 16
    object actOpen: TAction
      Category = 'File'
      Caption = '&Open...'
      Hint = 'Open a catalogue file'
      ImageIndex = 0
      ShortCut = 16463
      OnExecute = actOpenExecute
    end
    object actSave: TAction
      Category = 'File'
      Caption = '&Save'
      Hint = 'Save the catalogue'
      ImageIndex = 1
      ShortCut = 16467
      OnExecute = actSaveExecute
      OnUpdate = actSaveUpdate
    end
  end
  object ilSmall: TImageList
    Left = 200
    Top = 16
    Bitmap = {
      494C010102000400040010001000FFFFFFFFFF10FFFFFFFFFFFFFFFF424DF600
      0000000000007600000028000000100000001000000001000400000000000000
      0000000000000000000000000000000000000000000000008000008000000080
      8000800000008000800080800000C0C0C000808080000000FF0000FF000000FF
      FF00FF000000FF00FF00FFFF0000FFFFFF000123456789ABCDEF123456789ABC
      DEF023456789ABCDEF013456789ABCDEF012456789ABCDEF012356789ABCDEF0
      12346789ABCDEF012345789ABCDEF012345689ABCDEF012345679ABCDEF01234
      5678ABCDEF0123456789BCDEF0123456789ACDEF0123456789ABDEF012345678
      9ABCEF0123456789ABCDF0123456789ABCDE}
  end
  object dlgOpen: TOpenDialog
    DefaultExt = 'cat'
    Filter = 'Catalogue files (*.cat)|*.cat|All files (*.*)|*.*'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
    Title = 'Open catalogue'
    Left = 40
    Top = 80
  end
  object mnuTray: TPopupMenu
    Left = 120
    Top = 80
    object miRestore: TMenuItem
      Caption = '&Restore'
      Default = True
      OnClick = miRestoreClick
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object miExit: TMenuItem
      Caption = 'E&xit'
      OnClick = miExitClick
    end
  end
end
