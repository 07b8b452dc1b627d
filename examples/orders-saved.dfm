object Orders: TForm1
  Left = 0
  Top = 0
  ClientWidth = 640
  ClientHeight = 480
  Caption = 'Orders'
  object CustomersTable: TTable
    Left = 55536
  end
  object CustomersSource: TDataSource
    Left = 55536
  end
  object Trovebar1: TTrovebar
    Left = 0
    Top = -70
    Width = 640
    Height = 73
    ButtonWidth = 110
    Layout = blGlyphTop
    ButtonHeight = 46
    NVCs = (
      'CustomersTable'
      'Customers'
      'TTable'
      'CustomersSource'
      'CustomersSource'
      'TDataSource')
  end
end
