var
  n: Integer;
begin
  n := 1
  n := 2;
end.
{ expect:
[Error] (5:3): ';' expected but 'n' found
### Compilation Failed
}
