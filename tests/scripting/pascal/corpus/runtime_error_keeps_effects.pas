// A run-time error stops the script; what ran before it stays done.
var
  values: array[1..3] of Integer;
  i: Integer;
begin
  for i := 1 to 3 do values[i] := i;
  showmessage('before');
  i := 4;
  values[i] := 0;
  showmessage('after');
end.
{ expect:
*** Compilation succeeded ***
before
### Error while executing: Out of range
}
