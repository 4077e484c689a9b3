/*
 * Compiles a script into a TProgram and runs it, turning failures into messages for the host.
 * Compile declares the system routines and lets the host's m_onCompile callback add functions,
 * constants and types through the Add methods while m_compiler points at the live compiler. It
 * then tokenizes the script with the upper-cased defines and keeps the program only on success.
 * Execute refuses to run during another run, initialises the globals, bounds recursion by the
 * remaining stack, and turns each escaping exception into m_lastError with the last statement's
 * position. Both hold the classic C locale throughout.
 */
#include "uPascalEngine.h"

#include "uPasCompiler.h"
#include "uPasStmtNodes.h"

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <new>
#include <pthread.h>

namespace dd::pascal {

namespace {

// Scripts read and write numbers with "." whatever the user's locale (the
// program sets the C library's locale from the environment): the engine's
// thread uses the classic locale while it compiles or runs.
class TClassicNumbers {
public:
    // The previous locale of this thread is saved and restored by the destructor, so every return
    // path restores it.
    TClassicNumbers()
    {
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (classic)
            m_previous = uselocale(classic);
    }
    ~TClassicNumbers()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    TClassicNumbers(const TClassicNumbers &) = delete;
    TClassicNumbers &operator=(const TClassicNumbers &) = delete;

private:
    locale_t m_previous = locale_t(nullptr);
};

} // namespace

std::string TCompilerMessage::ToString() const
{
    // Produces text such as "[Error] inc.pas(3:7): message". The file part is empty for the main
    // script.
    const char *label = kind == TKind::Error ? "[Error] " : kind == TKind::Warning ? "[Warning] " : "[Hint] ";
    return label + file + "(" + std::to_string(line) + ":" + std::to_string(col) + "): " + text;
}

TPascalEngine::TPascalEngine() = default;
TPascalEngine::~TPascalEngine() = default;

bool TPascalEngine::Compile()
{
    const TClassicNumbers numbers;
    if (m_running) {
        // A host routine called by the running script asked for a new
        // compilation: the running program must not be replaced under it.
        TCompilerMessage m;
        m.line = m.col = 1;
        m.text = "A script cannot be compiled while it is running";
        m_messages = {m};
        return false;
    }
    m_messages.clear();
    // The old program is dropped before compiling, so a failed compile leaves no program for
    // Execute.
    m_program.reset();
    auto program = std::make_unique<TProgram>();
    TSourceSet sources;
    sources.includeDir = m_includeDir;
    sources.texts.push_back(m_script);
    // The main script has index 0 and an empty name.
    sources.names.push_back("");
    TCompiler compiler(*program, sources, m_messages);
    auto fail = [&](const std::string &text, int line, int col, int file) {
        TCompilerMessage m;
        m.kind = TCompilerMessage::TKind::Error;
        m.line = line;
        m.col = col;
        // File 0 and any index outside the sources table report the empty name of the main script.
        m.file = file > 0 && size_t(file) < sources.names.size() ? sources.names[size_t(file)] : "";
        m.text = text;
        m_messages.push_back(m);
        // m_compiler is cleared on failure too, because an exception from the callback skips the
        // reset after it.
        m_compiler = nullptr;
        return false;
    };
    try {
        compiler.DeclareSystem();
        if (m_onCompile) {
            // The Add methods work only while m_compiler is set, that is, only inside this
            // callback.
            m_compiler = &compiler;
            m_onCompile(*this);
            m_compiler = nullptr;
        }
        std::set<std::string> defines;
        for (const std::string &d : m_defines) {
            std::string upper = d;
            for (char &c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            defines.insert(upper);
        }
        std::vector<TToken> tokens;
        Tokenize(sources, 0, defines, tokens);
        compiler.CompileProgram(std::move(tokens));
    } catch (const TCompileError &e) {
        return fail(e.what(), e.line, e.col, e.file);
    } catch (const std::bad_alloc &) {
        return fail("Out of memory", 1, 1, 0);
    } catch (const std::exception &e) {
        return fail(e.what(), 1, 1, 0);
    }
    // Warnings and hints are reported in source order.
    std::stable_sort(m_messages.begin(), m_messages.end(), [](const TCompilerMessage &a, const TCompilerMessage &b) {
        if (a.file != b.file)
            return a.file.empty() && !b.file.empty();
        return a.line != b.line ? a.line < b.line : a.col < b.col;
    });
    m_program = std::move(program);
    return true;
}

bool TPascalEngine::Execute()
{
    const TClassicNumbers numbers;
    m_lastError.clear();
    m_lastErrorLine = m_lastErrorCol = 0;
    if (m_running) {
        m_lastError = "A script is already running";
        return false;
    }
    if (!m_program) {
        m_lastError = "Script is not compiled";
        return false;
    }
    // The guard clears m_running on every return and on exceptions as well.
    struct TRunning {
        bool &flag;
        ~TRunning() { flag = false; }
    } running{m_running};
    m_running = true;
    TExec ex;
    ex.maxDepth = m_maxDepth;
    // At least one slot is allocated, so globals.data() points at storage even when the program
    // has no globals.
    std::vector<TValue> globals(size_t(std::max(m_program->globalCount, 1)));
    for (const TSlotInit &init : m_program->globalInits) {
        InitValue(globals[size_t(init.slot)], init.type);
        if (init.hasValue)
            StoreValue(globals[size_t(init.slot)], init.value, init.type);
    }
    ex.globals = globals.data();
    ex.stackBase = static_cast<const char *>(__builtin_frame_address(0));
    // Deep recursion must end with "Stack overflow" before the machine stack
    // does: leave a margin below what this thread has left.
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *low = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &low, &size) == 0 && low) {
            size_t left = size_t(ex.stackBase - static_cast<const char *>(low));
            constexpr size_t kMargin = 256u << 10;
            // The budget keeps 256 KiB spare, or half of what is left when that is small. For
            // example, with 8 MiB left the budget is 8 MiB - 256 KiB, and with 300 KiB left it is
            // 150 KiB.
            ex.stackBudget = std::min(ex.stackBudget, left > 2 * kMargin ? left - kMargin : left / 2);
        }
        pthread_attr_destroy(&attr);
    }
    auto failed = [&](const std::string &text) {
        m_lastError = text;
        m_lastErrorLine = ex.line;
        m_lastErrorCol = ex.col;
        return false;
    };
    ex.meter.Start(m_timeLimitMs, m_memoryLimit);
    try {
        Run(ex, m_program->main.get());
    } catch (const TScriptHalt &) {
        return true;
    } catch (const TScriptLimitError &e) {
        return failed(e.what());
    } catch (const TScriptError &e) {
        return failed(e.what());
    } catch (const std::bad_alloc &) {
        return failed("Out of memory");
    } catch (const std::length_error &) {
        // A length error, such as a container growing past its maximum size, is reported as out of
        // memory.
        return failed("Out of memory");
    } catch (const std::exception &e) {
        return failed(e.what());
    }
    return true;
}

bool TPascalEngine::AddFunction(const std::string &declaration, THostFunction callable)
{
    if (!m_compiler || !callable)
        return false;
    return m_compiler->AddFunction(declaration, std::move(callable));
}

namespace {
// Char and Enum values reach hosts as integers. Array kinds are classed by their element type.
TArgKind KindOf(const TType *t)
{
    if (!t)
        return TArgKind::None;
    switch (t->kind) {
    case TKind::Integer: case TKind::Char: case TKind::Enum: return TArgKind::Integer;
    case TKind::Real: return TArgKind::Real;
    case TKind::Boolean: return TArgKind::Boolean;
    case TKind::String: return TArgKind::String;
    case TKind::DynArray: case TKind::OpenArray: case TKind::Array:
        if (t->elem->kind == TKind::String)
            return TArgKind::Strings;
        if (t->elem->kind == TKind::Integer)
            return TArgKind::Integers;
        return TArgKind::Other;
    default: return TArgKind::Other;
    }
}
} // namespace

// Besides adding the function, this reports the kind of each parameter and of the result, so the
// host knows how to read its arguments.
bool TPascalEngine::AddFunction(const std::string &declaration, THostFunction callable, THostSignature &signature)
{
    if (!m_compiler || !callable)
        return false;
    const TRoutine *added = nullptr;
    if (!m_compiler->AddFunction(declaration, std::move(callable), nullptr, &added))
        return false;
    signature.params.clear();
    for (const TParam &p : added->params)
        signature.params.push_back(KindOf(p.type));
    signature.result = KindOf(added->result);
    return true;
}

bool TPascalEngine::AddConstant(const std::string &name, const std::string &typeName, const TValue &value)
{
    return m_compiler && m_compiler->AddConstant(name, typeName, value);
}

bool TPascalEngine::AddType(const std::string &name, const std::string &declaration)
{
    return m_compiler && m_compiler->AddType(name, declaration);
}

} // namespace dd::pascal
