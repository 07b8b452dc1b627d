object frmCatalog: TfrmCatalog
  Left = 192
  Top = 114
  Width = 640
  Height = 480
  Caption = #25991#20214#30446#24405' - Catalogue'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object lvItems: TListView
    Left = 0
    Top = 0
    Width = 632
    Height = 300
    Align = alTop
    Columns = <
      item
        Caption = 'Name'
        Width = 200
      end
      item
        Alignment = taRightJustify
        Caption = 'Price'
        Width = 80
      end
      item
        AutoSize = True
        Caption = 'Added'
      end>
    ReadOnly = True
    RowSelect = True
    TabOrder = 0
    ViewStyle = vsReport
  end
  object memNotes: TMemo
    Left = 0
    Top = 300
    Width = 632
    Height = 114
    Align = alClient
    Lines.Strings = (
      'Notes about this catalogue.'
      ''
      
        'Prices are in euro ('#8364'); the '#39'Added'#39' column shows the date the it' +
        'em was entered into the catalogue.'
      'Caf'#233' and cr'#232'me br'#251'l'#233'e are listed under desserts.')
    ScrollBars = ssVertical
    TabOrder = 1
  end
  object sbMain: TStatusBar
    Left = 0
    Top = 414
    Width = 632
    Height = 19
    Panels = <
      item
        Text = 'Ready '#10004
        Width = 120
      end
      item
        Style = psOwnerDraw
        Width = 50
      end>
    SimplePanel = False
  end
  object chtPrices: TPriceChart
    Left = 400
    Top = 8
    Width = 220
    Height = 120
    Zoom = 1.500000000000000000
    Opacity = 0.75s
    AveragePrice = 129900c
    Since = 45292.5d
    Ratio = 0.618033988749895000f
    MaxRows = 10000000000
    Options = [coShowGrid, coShowLegend]
    Series = ()
    Title = nil
    Visible = False
  end
end
