// Unbounded recursion ends with an error, not a crash.
function Deep(n: Integer): Integer;
begin
  Result := Deep(n + 1) + 1;
end;

begin
  showmessage('start');
  Deep(0);
end.
{ expect:
*** Compilation succeeded ***
start
### Error while executing: Stack overflow
}
