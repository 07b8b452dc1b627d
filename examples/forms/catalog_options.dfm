inherited frmCatalogOptions: TfrmCatalogOptions
  Left = 312
  Top = 188
  Caption = 'Catalogue options'
  ClientHeight = 341
  ClientWidth = 484
  OldCreateOrder = True
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnlButtons: TPanel
    Top = 300
    Width = 484
    inherited btnOK: TButton
      Left = 316
    end
    inherited btnCancel: TButton
      Left = 400
    end
  end
  inherited sbStatus: TStatusBar
    Top = 322
    Width = 484
    Panels = <
      item [0]
        Width = 200
      end
      item [1]
        Text = 'Ready'
        Width = 150
      end>
  end
  object pcOptions: TPageControl [2]
    Left = 8
    Top = 8
    Width = 468
    Height = 284
    ActivePage = tsGeneral
    Anchors = [akLeft, akTop, akRight, akBottom]
    TabOrder = 0
    object tsGeneral: TTabSheet
      Caption = 'General'
      inline frGeneral: TfrGeneralOptions
        Left = 0
        Top = 0
        Width = 460
        Height = 256
        Align = alClient
        TabOrder = 0
        inherited lblLanguage: TLabel
          Width = 51
        end
        inherited cbLanguage: TComboBox
          Items.Strings = (
            'English'
            'Deutsch'
            #1056#1091#1089#1089#1082#1080#1081
            #20013#25991)
        end
      end
    end
    object tsAdvanced: TTabSheet
      Caption = 'Advanced'
      ImageIndex = 1
      object lblCacheSize: TLabel
        Left = 12
        Top = 16
        Width = 56
        Height = 13
        Caption = 'Cache size:'
      end
      object edCacheSize: TEdit
        Left = 96
        Top = 12
        Width = 121
        Height = 21
        TabOrder = 0
        Text = '64'
      end
    end
  end
  object chkRemember: TCheckBox [3]
    Left = 8
    Top = 304
    Width = 185
    Height = 17
    Caption = 'Remember these settings'
    Checked = True
    State = cbChecked
    TabOrder = 3
  end
end
