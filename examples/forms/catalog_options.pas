unit catalog_options;

{ The options dialog of the catalogue: the catalogue's dialog with a page of general options (an
  inline frame of TfrGeneralOptions) and one of advanced ones. }

interface

uses
  Classes, Controls, StdCtrls, ComCtrls, ExtCtrls, Forms, catalog_dialog, general_options;

type
  TfrmCatalogOptions = class(TfrmCatalogDialog)
    pcOptions: TPageControl;
    tsGeneral: TTabSheet;
    frGeneral: TfrGeneralOptions;
    tsAdvanced: TTabSheet;
    lblCacheSize: TLabel;
    edCacheSize: TEdit;
    chkRemember: TCheckBox;
  end;

implementation

{$R *.dfm}

end.
