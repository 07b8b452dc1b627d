object frGeneralOptions: TfrGeneralOptions
  Left = 0
  Top = 0
  Width = 320
  Height = 120
  TabOrder = 0
  object lblLanguage: TLabel
    Left = 12
    Top = 16
    Width = 48
    Height = 13
    Caption = '&Language:'
    FocusControl = cbLanguage
  end
  object cbLanguage: TComboBox
    Left = 96
    Top = 12
    Width = 185
    Height = 21
    Style = csDropDownList
    TabOrder = 0
  end
end
