// Files and paths, Max and Min, StringReplace, booleans, number pictures,
// dates read back, default parameter values and Halt.
function Greet(const Name: string; Times: Integer = 2; Sep: string = ', '): string;
var k: Integer;
begin
  Result := '';
  for k := 1 to Times do
  begin
    if k > 1 then Result := Result + Sep;
    Result := Result + Name;
  end;
end;

var
  d: TDateTime;
  y, m, dd: Word;
  i: Integer;
  r: Double;
begin
  forcedirectories(TestDir + '/sub');
  showmessage(BoolToStr(DirectoryExists(TestDir + '/sub'), True) + ' ' + BoolToStr(FileExists(TestDir + '/sub'), True) + ' ' + BoolToStr(FileExists(TestDir + '/none'), True));
  showmessage(ExtractFileDir('/videos/a/clip.mp4') + ' ' + ExtractFileDir('/clip.mp4') + ' [' + ExtractFileDir('clip.mp4') + ']');
  showmessage(IncludeTrailingPathDelimiter('/videos') + ' ' + IncludeTrailingPathDelimiter('/videos/'));
  i := Max(3, 7) + Min(3, 7);
  r := Max(2, 2.5);
  showmessage(IntToStr(i) + ' ' + FloatToStr(r) + ' ' + FloatToStr(Min(-1.5, 2)));
  showmessage(StringReplace('a-b-c', '-', '+', []) + ' ' + StringReplace('a-b-c', '-', '+', [rfReplaceAll]) + ' ' + StringReplace('Clip CLIP clip', 'clip', 'x', [rfReplaceAll, rfIgnoreCase]));
  showmessage(BoolToStr(True) + ' ' + BoolToStr(False) + ' ' + BoolToStr(True, True));
  if StrToBool('true') and not StrToBool('0') and StrToBool(' -1 ') then showmessage('booleans read');
  showmessage(FormatFloat('0.00', 3.14159) + ' ' + FormatFloat('#,##0.##', 1234567.5) + ' ' + FormatFloat('000', 7) + ' ' + FormatFloat('0.0;(0.0);zero', -2.25) + ' ' + FormatFloat('0.0;(0.0);zero', 0) + ' ' + FormatFloat('0.00E+00', 12345) + ' ' + FormatFloat('"about "0" s"', 41.6));
  showmessage(FloatToStrF(1234.5678, ffFixed, 15, 2) + ' ' + FloatToStrF(1234.5678, ffNumber, 15, 1) + ' ' + FloatToStrF(1234.5678, ffExponent, 4, 2) + ' ' + FloatToStrF(1234.5678, ffGeneral, 6, 0));
  d := StrToDate('2024-02-29');
  DecodeDate(d, y, m, dd);
  showmessage(IntToStr(y) + ' ' + IntToStr(m) + ' ' + IntToStr(dd) + ' ' + DateTimeToStr(StrToDateTime('2024-02-29 13:45:10')) + ' ' + TimeToStr(StrToTime('07:05')));
  showmessage(DateTimeToStr(StrToDateTime(DateTimeToStr(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0)))));
  if IsLeapYear(2000) and IsLeapYear(2024) and not IsLeapYear(1900) and not IsLeapYear(2023) then showmessage('leap years');
  showmessage(Greet('a') + ' ' + Greet('b', 3) + ' ' + Greet('c', 2, '-'));
  try
    d := StrToDate('2023-02-29');
  except
    on E: Exception do showmessage(E.Message);
  end;
  try
    StrToBool('maybe');
  except
    on E: Exception do showmessage(E.Message);
  end;
  try
    try
      Halt;
    except
      showmessage('not caught');
    end;
  finally
    showmessage('finally runs');
  end;
  showmessage('not reached');
end.
{ expect:
*** Compilation succeeded ***
True False False
/videos/a / []
/videos/ /videos/
10 2.5 -1.5
a+b-c a+b+c x x x
-1 0 True
booleans read
3.14 1,234,567.5 007 (2.3) zero 1.23E+04 about 42 s
1234.57 1,234.6 1.235E+03 1234.57
2024 2 29 2024-02-29 13:45:10 07:05:00
1999-12-31 23:59:58
leap years
a, a b, b, b c-c
'2023-02-29' is not a valid date
'maybe' is not a valid boolean value
finally runs
*** Succesfully Executed ***
}
