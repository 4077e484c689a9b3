// Ordinal, real, enumeration, set, record and array types.
type
  TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
  TDays = set of TDay;
  TWorkDay = Mon..Fri;
  TPair = record
    Name: string;
    Value: Integer;
  end;
  TGrid = array[1..2, 0..2] of Integer;
  TNumbers = array of Integer;

var
  b: Byte; w: Word; si: ShortInt; sm: SmallInt; c: Cardinal; li: LongInt; lw: LongWord;
  big: Int64; ok: Boolean; ch: Char; wc: WideChar;
  x: Double; y: Single; e: Extended; when: TDateTime;
  d: TDay; days: TDays; work: TWorkDay;
  p, q: TPair;
  grid: TGrid;
  nums, alias: TNumbers;
  letters: set of Char;
  i: Integer;
  ws: WideString; ans: AnsiString;

function Total(const values: array of Integer): Integer;
var k: Integer;
begin
  Result := 0;
  for k := Low(values) to High(values) do
    Result := Result + values[k];
end;

procedure Bump(var r: TPair);
begin
  r.Value := r.Value + 1;
end;

begin
  b := 255; b := b + 1;
  w := 65535; Inc(w);
  si := 127; si := si + 1;
  sm := -32768; Dec(sm);
  c := 0; c := c - 1;
  showmessage('wrap ' + IntToStr(b) + ' ' + IntToStr(w) + ' ' + IntToStr(si) + ' ' + IntToStr(sm) + ' ' + IntToStr(c));
  li := MaxInt; lw := 4000000000;
  big := Int64(li) * 4;
  showmessage('wide ' + IntToStr(big) + ' ' + IntToStr(lw) + ' ' + IntToStr(High(Int64)));
  ok := (3 > 2) xor False;
  ch := 'A'; wc := Chr(Ord(ch) + 2);
  showmessage('bool char ' + IntToStr(Ord(ok)) + ' ' + ch + wc + ' ' + IntToStr(Ord(High(Char))));

  x := 7 / 2; y := 0.25; e := 1.5e3; when := 1.5;
  showmessage('real ' + FloatToStr(x) + ' ' + FloatToStr(y) + ' ' + FloatToStr(e) + ' ' + FloatToStr(when + 1) + ' ' + IntToStr(7 div 2) + ' ' + IntToStr(-7 mod 3));

  d := Wed;
  work := Fri;
  showmessage('enum ' + IntToStr(Ord(d)) + ' ' + IntToStr(Ord(Succ(d))) + ' ' + IntToStr(Ord(Pred(d))) + ' ' + IntToStr(Ord(High(TDay))) + ' ' + IntToStr(Ord(work)));
  if (d > Tue) and (d < Sun) then showmessage('enum compare');
  for d := Sat to Sun do showmessage('weekend ' + IntToStr(Ord(d)));

  days := [Mon, Wed..Fri];
  Include(days, Sun);
  Exclude(days, Thu);
  if (Wed in days) and not (Thu in days) and (Sun in days) then showmessage('set in');
  days := days + [Tue] - [Mon];
  if days = [Tue, Wed, Fri, Sun] then showmessage('set ops');
  if days * [Wed, Sat] = [Wed] then showmessage('set intersection');
  if [Wed] <= days then showmessage('subset');
  letters := ['a'..'z', '_'];
  if ('q' in letters) and not ('Q' in letters) then showmessage('char set');
  if 300 in [1, 2] then showmessage('wrong');

  p.Name := 'one'; p.Value := 1;
  q := p;
  q.Name := 'two';
  Bump(p);
  with q do begin Value := Value * 10; end;
  showmessage('record ' + p.Name + IntToStr(p.Value) + ' ' + q.Name + IntToStr(q.Value));

  for i := 0 to 2 do begin grid[1, i] := i; grid[2][i] := i * 10; end;
  showmessage('grid ' + IntToStr(grid[1, 2] + grid[2, 2]) + ' ' + IntToStr(Low(grid)) + '..' + IntToStr(High(grid)) + ' ' + IntToStr(Length(grid)));

  showmessage('empty ' + IntToStr(Length(nums)) + ' ' + IntToStr(High(nums)));
  SetLength(nums, 3);
  nums[0] := 5; nums[1] := 6; nums[2] := 7;
  alias := nums;
  alias[0] := 50;
  SetLength(nums, 4);
  nums[3] := 1;
  showmessage('dyn ' + IntToStr(Length(nums)) + ' ' + IntToStr(nums[0]) + ' ' + IntToStr(Total(nums)) + ' ' + IntToStr(Total(alias)));
  showmessage('open ' + IntToStr(Total([1, 2, 3])) + ' ' + IntToStr(Total(grid[2])) + ' ' + IntToStr(Total([])));

  ws := 'wide'; ans := ws + 'ansi';
  showmessage(ans);
end.
{ expect:
*** Compilation succeeded ***
wrap 0 0 -128 32767 4294967295
wide 8589934588 4000000000 9223372036854775807
bool char 1 AC 65535
real 3.5 0.25 1500 2.5 3 -1
enum 2 3 1 6 4
enum compare
weekend 5
weekend 6
set in
set ops
set intersection
subset
char set
record one2 two10
grid 22 1..2 2
empty 0 -1
dyn 4 50 64 63
open 6 30 0
wideansi
*** Succesfully Executed ***
}
