// Conversion, arithmetic, formatting and date routines.
var
  d: TDateTime;
  y, m, dd: Word;
  i, r: Integer;
  allInRange: Boolean;
  before, after: TDateTime;
begin
  showmessage(IntToStr(-42) + ' ' + IntToStr(StrToInt(' 17')) + ' ' + IntToStr(StrToInt('$1F')) + ' ' + IntToStr(StrToIntDef('x1', -1)) + ' ' + IntToStr(StrToIntDef('12', 0)));
  showmessage(FloatToStr(0.1 + 0.2) + ' ' + FloatToStr(1e20) + ' ' + FloatToStr(1.5e-5) + ' ' + FloatToStr(-2) + ' ' + FloatToStr(StrToFloat('2.75')));
  showmessage(IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + IntToStr(Round(-1.6)) + ' ' + IntToStr(Trunc(-1.6)) + ' ' + IntToStr(Trunc(9.99)));
  showmessage(FloatToStr(Sqrt(16)) + ' ' + IntToStr(Abs(-5)) + ' ' + FloatToStr(Abs(-2.5)) + ' ' + IntToStr(Ord(Odd(3))) + IntToStr(Ord(Odd(4))));
  showmessage(Chr(72) + Chr(105) + ' ' + IntToStr(Ord('a')) + ' ' + Succ('a') + Pred('c'));
  showmessage(Format('[%d] [%5d] [%-5d] [%.3d] [%x] [%s] [%8s] [%.2f] [%f] [%%] [%u]', [42, 42, 42, 7, 255, 'str', 'right', 3.14159, 2.0, -1]));
  showmessage(Format('%s has %d items costing %.1f', ['cart', 3, 9.95]));
  showmessage(Format('%e|%g|%n|%s', [12345.678, 0.5, 1234567.891, 'c']));
  showmessage(IntToHex(255, 4) + ' ' + QuotedStr('it''s') + ' ' + IntToStr(CompareText('ABC', 'abc')));

  allInRange := True;
  for i := 1 to 1000 do
  begin
    r := Random(10);
    if (r < 0) or (r > 9) then allInRange := False;
  end;
  if allInRange and (Random >= 0) and (Random < 1) then showmessage('random in range');

  d := EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 7);
  showmessage(FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', d));
  showmessage(FormatDateTime('d/m/yy h:n dddd mmmm', d));
  showmessage(FormatDateTime('"at" hh:mm ''sharp''', d) + ' ' + FormatDateTime('hh:mm am/pm', d));
  showmessage(DateToStr(d) + ' ' + TimeToStr(d) + ' ' + IntToStr(DayOfWeek(d)));
  DecodeDate(d, y, m, dd);
  showmessage(IntToStr(y) + '/' + IntToStr(m) + '/' + IntToStr(dd));
  showmessage(FloatToStr(EncodeDate(1899, 12, 30)) + ' ' + FloatToStr(EncodeDate(1900, 1, 1)));

  before := Now;
  after := Date + Time;
  if (after - before >= 0) and (after - before < 1 / 24) and (Date = Trunc(Now)) and (Time < 1) then
    showmessage('now consistent');
  showmessage(IntToStr(SecsPerDay) + ' ' + IntToStr(MSecPerDay));
end.
{ expect:
*** Compilation succeeded ***
-42 17 31 -1 12
0.3 1E20 1.5E-5 -2 2.75
2 4 -2 -1 9
4 5 2.5 10
Hi 97 bb
[42] [   42] [42   ] [007] [FF] [str] [   right] [3.14] [2.00] [%] [4294967295]
cart has 3 items costing 9.9
1.23456780000000E+004|0.5|1,234,567.89|c
00FF 'it''s' 0
random in range
2024-02-29 13:05:09.007
29/2/24 13:5 Thursday February
at 13:05 sharp 01:05 pm
2024-02-29 13:05:09 5
2024/2/29
0 2
now consistent
86400 86400000
*** Succesfully Executed ***
}
