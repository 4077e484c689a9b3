// Forward declarations, typed constants, initialised variables, Exit with a
// value, functions returning records, arrays of records, string case.
type
  TRec = record a: Integer; s: string; end;
  TRecs = array of TRec;
const
  Start: Integer = 10;
var
  c: Char;
  r: TRec;
  rs: TRecs;
  out: string;
  k: Integer = 3;
  cs: set of Char;
procedure Later(n: Integer); forward;
function Make(a: Integer): TRec;
begin
  Result.a := a; Result.s := 'r' + IntToStr(a);
end;
procedure Later(n: Integer);
begin
  out := out + '[later ' + IntToStr(n) + ']';
end;
function Pick(n: Integer): string;
begin
  if n > 1 then Exit('big');
  Result := 'small';
end;
procedure Fill(var items: array of Integer);
var i: Integer;
begin
  for i := 0 to High(items) do items[i] := i * i;
end;
var arr: array[1..4] of Integer;
  i: Integer;
begin
  out := '';
  for c := 'a' to 'e' do
    case c of
      'a', 'c': out := out + UpperCase(c);
      'b'..'d': out := out + c;
    else out := out + '.';
    end;
  showmessage(out);
  r := Make(5);
  showmessage(r.s + ' ' + IntToStr(Make(7).a) + Make(8).s);
  SetLength(rs, 2);
  rs[1] := r;
  rs[1].a := 99;
  with rs[1] do s := s + '!';
  showmessage(IntToStr(r.a) + ' ' + IntToStr(rs[1].a) + rs[1].s + ' ' + IntToStr(Length(rs[0].s)));
  out := '';
  Later(Start + k);
  showmessage(out + Pick(1) + Pick(2));
  Fill(arr);
  showmessage(IntToStr(arr[4]));
  case Pick(5) of
    'small': showmessage('s');
    'big': showmessage('b');
  end;
  cs := [];
  Include(cs, 'x');
  if 'x' in cs then showmessage('x in');
  i := 0;
  while i < 3 do begin i := i + 1; if i = 2 then continue; end;
  showmessage(IntToStr(i));
end.
{ expect:
*** Compilation succeeded ***
AbCd.
r5 7r8
5 99r5! 0
[later 13]smallbig
9
b
x in
3
*** Succesfully Executed ***
}
