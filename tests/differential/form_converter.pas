{ An independent converter of form files for the differential tests: the Free Pascal classes
  unit's own ObjectTextToBinary and ObjectBinaryToText, called as they are.
  usage: form_converter totext|tobinary IN OUT }
program form_converter;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  Input, Output: TFileStream;
begin
  if (ParamCount <> 3) or ((ParamStr(1) <> 'totext') and (ParamStr(1) <> 'tobinary')) then
  begin
    WriteLn(StdErr, 'usage: form_converter totext|tobinary IN OUT');
    Halt(2);
  end;
  Input := nil;
  Output := nil;
  try
    try
      Input := TFileStream.Create(ParamStr(2), fmOpenRead);
      Output := TFileStream.Create(ParamStr(3), fmCreate);
      if ParamStr(1) = 'totext' then ObjectBinaryToText(Input, Output)
      else ObjectTextToBinary(Input, Output);
    except
      on E: Exception do
      begin
        WriteLn(StdErr, E.ClassName, ': ', E.Message);
        ExitCode := 1;
      end;
    end;
  finally
    Output.Free;
    Input.Free;
  end;
end.
