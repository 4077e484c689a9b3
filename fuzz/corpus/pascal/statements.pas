// Every statement of the dialect, with nested routines and parameter modes.
program Statements;
uses Classes;

const
  Limit = 5;

var
  i, total: Integer;
  text: string;

procedure Say(const s: string);
begin
  showmessage(s);
end;

procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;

function Classify(n: Integer): string;
begin
  case n of
    0: Result := 'zero';
    1, 2: Result := 'small';
    3..9: Result := 'medium';
  else
    Result := 'large';
  end;
end;

function FirstOver(limit: Integer): Integer;
var k: Integer;
begin
  Result := -1;
  for k := 1 to 100 do
    if k * k > limit then
    begin
      Result := k;
      Exit;
    end;
  Say('never here');
end;

// A nested routine reads and writes its parent's locals.
function SumTo(n: Integer): Integer;
var acc: Integer;
  procedure Add(k: Integer);
  begin
    acc := acc + k;
  end;
var k: Integer;
begin
  acc := 0;
  for k := 1 to n do Add(k);
  SumTo := acc;
end;

var a, b: Integer;
begin
  a := 1; b := 2;
  Swap(a, b);
  Say('swap ' + IntToStr(a) + ' ' + IntToStr(b));
  Say(Classify(0) + ' ' + Classify(2) + ' ' + Classify(7) + ' ' + Classify(-3));
  Say('first over 50: ' + IntToStr(FirstOver(50)));
  Say('sum ' + IntToStr(SumTo(Limit)));

  text := '';
  for i := Limit downto 1 do text := text + IntToStr(i);
  Say('downto ' + text);

  total := 0;
  i := 0;
  while True do
  begin
    Inc(i);
    if i mod 2 = 0 then Continue;
    if i > 9 then Break;
    total := total + i;
  end;
  Say('odd sum ' + IntToStr(total));

  i := 10;
  repeat
    Dec(i, 3);
  until i < 0;
  Say('repeat ' + IntToStr(i));

  if (a = 2) and not (b = 2) then Say('if then') else Say('if else');
  if a > 100 then Say('wrong') else if a > 1 then Say('else if');
  ;;
  begin end;
end.
{ expect:
*** Compilation succeeded ***
swap 2 1
zero small medium large
first over 50: 8
sum 15
downto 54321
odd sum 25
repeat -2
if then
else if
*** Succesfully Executed ***
}
