// Script engine benchmark: five programs run through our Pascal engine and
// the same five through the Lua 5.4 interpreter, in one run.  Prints each
// time and the ratio engine / Lua (target: at most 1.5).  The host-call
// program calls a routine of the host (as scripts call the program's
// actions) where Lua calls a function of its C library.
//
//   bench_script [path-to-lua5.4]     (bench/script.sh installs lua5.4 if missing)
#include "uPascalEngine.h"

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TCase {
    const char *name;
    const char *pascal;
    const char *lua;
    bool hostCalls = false; // declares the host routine Volume
};

// Each program leaves a check value so both languages are seen to do the
// same work (Lua's strings are bytes, so it takes the accented program's
// first six characters with utf8.offset); Lua prints its own elapsed CPU
// time so process start-up does not count.
const TCase kCases[] = {
    {"fib(27)",
     "var r: Integer;\n"
     "function fib(n: Integer): Integer;\n"
     "begin if n < 2 then Result := n else Result := fib(n - 1) + fib(n - 2); end;\n"
     "begin r := fib(27); if r <> 196418 then raise Exception.Create('wrong'); end.\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "local t = os.clock() local r = fib(27) assert(r == 196418) print(os.clock() - t)\n"},
    {"10M additions with mod",
     "var i, s: Integer;\n"
     "begin s := 0; for i := 1 to 10000000 do s := (s + i) mod 1000003;\n"
     "if s <> 435 then raise Exception.Create('wrong'); end.\n",
     "local t = os.clock() local s = 0 for i = 1, 10000000 do s = (s + i) % 1000003 end\n"
     "assert(s == 435) print(os.clock() - t)\n"},
    {"100,000-piece string",
     "var i, p: Integer; s, src: string;\n"
     "begin src := 'abcdefghij'; s := '';\n"
     "for i := 1 to 100000 do begin p := Pos(Copy(src, i mod 10 + 1, 1), src); s := s + Copy(src, p, 3); end;\n"
     "if Length(s) < 250000 then raise Exception.Create('wrong'); end.\n",
     "local t = os.clock() local src = 'abcdefghij' local parts = {}\n"
     "for i = 1, 100000 do local c = string.sub(src, i % 10 + 1, i % 10 + 1)\n"
     "local p = string.find(src, c, 1, true) parts[#parts + 1] = string.sub(src, p, p + 2) end\n"
     "local s = table.concat(parts) assert(#s >= 250000) print(os.clock() - t)\n"},
    {"accented text, 100,000 words",
     "var i, n: Integer; s, w: string;\n"
     "begin s := ''; n := 0;\n"
     "for i := 1 to 100000 do begin w := 'été' + IntToStr(i mod 10) + ' à l''œil';\n"
     "if Pos('é3', w) > 0 then Inc(n); s := s + UpperCase(Copy(w, 1, 6)); end;\n"
     "s := StringReplace(s, 'é', 'e', [rfReplaceAll]);\n"
     "if (n <> 10000) or (Pos('é', s) > 0) or (Length(s) < 500000) then raise Exception.Create('wrong'); end.\n",
     "local t = os.clock() local n = 0 local parts = {}\n"
     "for i = 1, 100000 do local w = 'été' .. tostring(i % 10) .. ' à l\\'œil'\n"
     "if string.find(w, 'é3', 1, true) then n = n + 1 end\n"
     "parts[#parts + 1] = string.upper(string.sub(w, 1, utf8.offset(w, 7) - 1)) end\n"
     "local s = string.gsub(table.concat(parts), 'é', 'e')\n"
     "assert(n == 10000 and not string.find(s, 'é', 1, true) and #s >= 500000) print(os.clock() - t)\n"},
    {"1,000,000 host calls",
     "var i: Integer;\n"
     "begin for i := 1 to 1000000 do Volume(i mod 100); end.\n",
     "local t = os.clock() local f = math.abs local v = 0\n"
     "for i = 1, 1000000 do v = f(i % 100) end assert(v == 0) print(os.clock() - t)\n",
     true},
};

// What the host routine Volume stores.
int64_t g_volume = 0;

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double RunPascal(const TCase &c)
{
    dd::pascal::TPascalEngine engine;
    engine.SetScript(c.pascal);
    if (c.hostCalls)
        engine.SetOnCompile([](dd::pascal::TPascalEngine &e) {
            e.AddFunction("procedure Volume(const aInteger:integer);", [](std::vector<dd::pascal::TValue> &a) {
                g_volume = a[0].AsInteger();
                return dd::pascal::TValue();
            });
        });
    if (!engine.Compile()) {
        for (auto &m : engine.Messages())
            std::cerr << m.ToString() << "\n";
        return -1;
    }
    // CPU time, as Lua's os.clock() measures: the machine may be busy.
    double start = CpuSeconds();
    if (!engine.Execute()) {
        std::cerr << c.name << ": " << engine.LastError() << "\n";
        return -1;
    }
    return CpuSeconds() - start;
}

double RunLua(const std::string &lua, const TCase &c)
{
    char path[] = "/tmp/bench_script_XXXXXX.lua";
    int fd = mkstemps(path, 4);
    if (fd < 0)
        return -1;
    std::string text = c.lua;
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {
        close(fd);
        return -1;
    }
    close(fd);
    std::string command = "'" + lua + "' " + path;
    FILE *pipe = popen(command.c_str(), "r");
    double seconds = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1)
            seconds = -1;
        pclose(pipe);
    }
    unlink(path);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    std::string lua = argc > 1 ? argv[1] : "lua5.4";
    bool haveLua = std::system(("command -v '" + lua + "' >/dev/null 2>&1").c_str()) == 0;
    if (!haveLua)
        std::cout << "lua5.4 not found: only the engine's times are shown (bench/script.sh installs it)\n";
    std::printf("%-26s %10s %10s %8s\n", "program", "engine s", "lua s", "ratio");
    int over = 0, failed = 0;
    for (const TCase &c : kCases) {
        double ours = RunPascal(c);
        double theirs = haveLua ? RunLua(lua, c) : -1;
        // A program that fails its check is reported and the others still run.
        if (ours < 0 || (haveLua && theirs < 0)) {
            ++failed;
            std::printf("%-26s %10s %10s %8s\n", c.name, ours < 0 ? "FAILED" : "", haveLua && theirs < 0 ? "FAILED" : "",
                        "-");
            continue;
        }
        if (theirs > 0) {
            double ratio = ours / theirs;
            over += ratio > 1.5;
            std::printf("%-26s %10.3f %10.3f %8.2f\n", c.name, ours, theirs, ratio);
        } else {
            std::printf("%-26s %10.3f %10s %8s\n", c.name, ours, "-", "-");
        }
    }
    if (failed)
        std::cout << failed << " program(s) failed their check\n";
    else if (haveLua)
        std::cout << (over ? "some ratios exceed the target of 1.5\n" : "every ratio within the target of 1.5\n");
    return failed ? 1 : 0;
}
