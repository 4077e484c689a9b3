var
  n: Integer;
begin
  n := 'text';
end.
{ expect:
[Error] (4:8): Type mismatch
### Compilation Failed
}
