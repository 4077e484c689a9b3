var
  unused: Integer;

procedure Helper;
var spare: Integer;
begin
end;

begin
  Helper;
  Foo := 3;
end.
{ expect:
[Hint] (5:5): Variable 'spare' never used
[Error] (11:3): Unknown identifier 'Foo'
### Compilation Failed
}
