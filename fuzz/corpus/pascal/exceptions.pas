// try/except, try/finally, raise and re-raise; run-time errors are catchable.
var
  log: string;
  zero: Integer;

procedure Fail(const why: string);
begin
  raise Exception.Create(why);
end;

function Guarded(n: Integer): string;
begin
  Result := 'start';
  try
    if n = 0 then Exit;
    Result := Result + ' body';
  finally
    Result := Result + ' finally';
  end;
end;

begin
  try
    Fail('first');
    showmessage('not reached');
  except
    on E: Exception do showmessage('caught ' + E.Message);
  end;

  try
    zero := 0;
    showmessage(IntToStr(10 div zero));
  except
    on E: Exception do showmessage('runtime ' + E.Message);
  end;

  try
    try
      Fail('inner');
    finally
      log := 'finally ran';
    end;
  except
    showmessage(log + ', then except');
  end;

  try
    try
      Fail('again');
    except
      showmessage('handling, raising again');
      raise;
    end;
  except
    on E: Exception do showmessage('outer got ' + E.Message);
  end;

  showmessage(Guarded(0) + ' / ' + Guarded(1));

  try
    Fail('plain');
  except
    on Exception do showmessage('no variable');
  end;

  try
    Fail('else part');
  except
    on E: Exception do showmessage(E.Message);
    else showmessage('unreached');
  end;
  Fail('uncaught stops the run');
  showmessage('not reached either');
end.
{ expect:
*** Compilation succeeded ***
caught first
runtime Division by zero
finally ran, then except
handling, raising again
outer got again
start finally / start body finally
no variable
else part
### Error while executing: uncaught stops the run
}
