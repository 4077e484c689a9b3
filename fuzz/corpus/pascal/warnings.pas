// Hints and warnings are listed in source order and do not stop compilation.
function NoResult(n: Integer): Integer;
begin
  if n > 0 then showmessage('positive');
end;

procedure Unused;
var
  spare: Integer;
  used: string;
begin
  used := 'x';
  showmessage(used);
end;

begin
  NoResult(1);
  Unused;
end.
{ expect:
[Warning] (2:10): Return value of function 'NoResult' might be undefined
[Hint] (9:3): Variable 'spare' never used
*** Compilation succeeded ***
positive
x
*** Succesfully Executed ***
}
