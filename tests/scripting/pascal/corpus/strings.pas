(* String literals, indexing and the string routines. *)
var
  s, t: string;
  i, n: Integer;
  c: Char;
begin
  s := 'it''s';
  showmessage(s + ' ' + IntToStr(Length(s)));
  t := 'A'#66'C'#$44;
  showmessage(t);
  s := 'line1'#13#10'line2';
  showmessage(IntToStr(Length(s)) + ' ' + IntToStr(Ord(s[6])) + ' ' + IntToStr(Pos(#10, s)));

  s := 'Hello';
  s[1] := 'J';
  c := s[5];
  showmessage(s + ' ' + c + ' ' + IntToStr(Ord(s[2])));

  s := 'abcdef';
  showmessage(Copy(s, 2, 3) + '|' + Copy(s, 5, 100) + '|' + Copy(s, 0, 2) + '|' + Copy(s, 9, 1) + '|');
  t := s; Delete(t, 2, 2); showmessage(t);
  t := s; Delete(t, 10, 2); Delete(t, 6, 9); showmessage(t);
  t := s; Insert('XY', t, 3); showmessage(t);
  t := s; Insert('<', t, 0); Insert('>', t, 100); showmessage(t);
  showmessage(IntToStr(Pos('cd', s)) + ' ' + IntToStr(Pos('x', s)) + ' ' + IntToStr(Pos('', s)));
  showmessage(UpperCase('MiXed 1') + ' ' + LowerCase('MiXed 1'));
  showmessage('[' + Trim('  pad  ') + '][' + TrimLeft('  pad  ') + '][' + TrimRight('  pad  ') + ']');
  showmessage(StringOfChar('*', 3) + StringOfChar('-', 0) + StringOfChar('=', -1) + '|');

  n := 0;
  for i := 1 to Length(s) do
    if s[i] in ['b'..'d'] then Inc(n);
  showmessage('in range ' + IntToStr(n));

  if ('abc' < 'abd') and ('b' > 'abc') and ('x' = 'x') and ('' <> 'a') then showmessage('compare');
  c := 'z';
  s := c + c;
  s := s + c;
  showmessage(s);
  SetLength(s, 2);
  showmessage(s + IntToStr(Length(s)));
  s := '';
  for i := 1 to 5 do s := s + IntToStr(i) + ',';
  showmessage(s);
  showmessage('héllo ' + IntToStr(Length('é')));
end.
{ expect:
*** Compilation succeeded ***
it's 4
ABCD
12 13 7
Jello o 101
bcd|ef|ab||
adef
abcde
abXYcdef
<abcdef>
3 0 0
MIXED 1 mixed 1
[pad][pad  ][  pad]
***|
in range 3
compare
zzz
zz2
1,2,3,4,5,
héllo 1
*** Succesfully Executed ***
}
