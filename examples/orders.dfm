object OrdersForm: TOrdersForm
  Left = 192
  Top = 107
  Width = 648
  Height = 507
  Caption = 'Order Entry'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Menu = MainMenu1
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object HeaderPanel: TPanel
    Left = 0
    Top = 0
    Width = 640
    Height = 121
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object CustomerLabel: TLabel
      Left = 16
      Top = 52
      Width = 44
      Height = 13
      Caption = 'Customer'
    end
    object OrderNoLabel: TLabel
      Left = 16
      Top = 20
      Width = 43
      Height = 13
      Caption = 'Order no.'
    end
    object SaleDateLabel: TLabel
      Left = 232
      Top = 20
      Width = 47
      Height = 13
      Caption = 'Sale date'
    end
    object ShipViaLabel: TLabel
      Left = 232
      Top = 52
      Width = 38
      Height = 13
      Caption = 'Ship via'
    end
    object TermsLabel: TLabel
      Left = 16
      Top = 84
      Width = 29
      Height = 13
      Caption = 'Terms'
    end
    object OrderNoEdit: TDBEdit
      Left = 80
      Top = 16
      Width = 121
      Height = 21
      DataField = 'OrderNo'
      DataSource = OrdersSource
      TabOrder = 0
    end
    object CustomerEdit: TDBEdit
      Left = 80
      Top = 48
      Width = 121
      Height = 21
      DataField = 'CustNo'
      DataSource = OrdersSource
      TabOrder = 1
    end
    object SaleDateEdit: TDBEdit
      Left = 296
      Top = 16
      Width = 121
      Height = 21
      DataField = 'SaleDate'
      DataSource = OrdersSource
      TabOrder = 2
    end
    object ShipViaEdit: TDBEdit
      Left = 296
      Top = 48
      Width = 121
      Height = 21
      DataField = 'ShipVIA'
      DataSource = OrdersSource
      TabOrder = 3
    end
    object TermsEdit: TEdit
      Left = 80
      Top = 80
      Width = 121
      Height = 21
      TabOrder = 4
      Text = 'Net 30'
    end
    object NewButton: TButton
      Left = 448
      Top = 14
      Width = 75
      Height = 25
      Caption = '&New'
      TabOrder = 5
      OnClick = NewButtonClick
    end
    object SaveButton: TButton
      Left = 448
      Top = 46
      Width = 75
      Height = 25
      Caption = '&Save'
      Default = True
      TabOrder = 6
      OnClick = SaveButtonClick
    end
    object CancelButton: TButton
      Left = 536
      Top = 46
      Width = 75
      Height = 25
      Cancel = True
      Caption = 'Cancel'
      TabOrder = 7
      OnClick = CancelButtonClick
    end
    object FindButton: TButton
      Left = 536
      Top = 14
      Width = 75
      Height = 25
      Caption = '&Find...'
      TabOrder = 8
      OnClick = FindButtonClick
    end
    object PaidCheck: TDBCheckBox
      Left = 448
      Top = 84
      Width = 97
      Height = 17
      Caption = 'Paid in full'
      DataField = 'Paid'
      DataSource = OrdersSource
      TabOrder = 9
      ValueChecked = 'True'
      ValueUnchecked = 'False'
    end
  end
  object ItemsGrid: TDBGrid
    Left = 0
    Top = 121
    Width = 640
    Height = 340
    Align = alClient
    DataSource = ItemsSource
    Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    PopupMenu = GridPopup
    TabOrder = 1
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
    Columns = <
      item
        Expanded = False
        FieldName = 'ItemNo'
        Title.Caption = 'Item'
        Width = 40
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'PartNo'
        Title.Caption = 'Part'
        Width = 64
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'Description'
        Width = 220
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'Qty'
        Title.Caption = 'Quantity'
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'Discount'
        Visible = True
      end>
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 461
    Width = 640
    Height = 19
    Panels = <
      item
        Text = 'Ready'
        Width = 200
      end
      item
        Text = 'Order 1003'
        Width = 150
      end
      item
        Width = 50
      end>
  end
  object OrdersTable: TTable
    DatabaseName = 'DBDEMOS'
    IndexFieldNames = 'OrderNo'
    TableName = 'orders.db'
    Left = 24
    Top = 200
  end
  object ItemsTable: TTable
    DatabaseName = 'DBDEMOS'
    IndexFieldNames = 'OrderNo'
    MasterFields = 'OrderNo'
    MasterSource = OrdersSource
    TableName = 'items.db'
    Left = 114
    Top = 200
  end
  object CustomerQuery: TQuery
    DatabaseName = 'DBDEMOS'
    SQL.Strings = (
      'select CustNo, Company'
      'from customer'
      'order by Company')
    Left = 204
    Top = 200
  end
  object OrdersSource: TDataSource
    DataSet = OrdersTable
    Left = 294
    Top = 200
  end
  object ItemsSource: TDataSource
    DataSet = ItemsTable
    Left = 384
    Top = 200
  end
  object MainMenu1: TMainMenu
    Left = 24
    Top = 264
    object FileMenu: TMenuItem
      Caption = '&File'
      object FileOpen: TMenuItem
        Caption = '&Open...'
        ShortCut = 16463
        OnClick = FileOpenClick
      end
      object FileSep: TMenuItem
        Caption = '-'
      end
      object FileExit: TMenuItem
        Caption = 'E&xit'
        OnClick = FileExitClick
      end
    end
    object OrderMenu: TMenuItem
      Caption = '&Order'
      object OrderNew: TMenuItem
        Caption = '&New'
        OnClick = NewButtonClick
      end
      object OrderFind: TMenuItem
        Caption = '&Find...'
        OnClick = FindButtonClick
      end
    end
  end
  object GridPopup: TPopupMenu
    Left = 114
    Top = 264
    object PopupInsert: TMenuItem
      Caption = '&Insert item'
    end
    object PopupDelete: TMenuItem
      Caption = '&Delete item'
    end
  end
  object ClockTimer: TTimer
    Interval = 1000
    OnTimer = ClockTimerTimer
    Left = 204
    Top = 264
  end
  object ToolImages: TImageList
    Left = 294
    Top = 264
  end
  object OpenDialog: TOpenDialog
    DefaultExt = 'db'
    Filter = 'Paradox tables (*.db)|*.db|All files (*.*)|*.*'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
    Title = 'Open orders'
    Left = 384
    Top = 264
  end
end
