/*
 * Implements the argument readers that script callables use. Each one fetches an argument by
 * zero-based index and accepts its own kind plus one neighbouring numeric kind: bool and int64 for
 * each other, int64 widened to double. Any other kind, or a missing argument, throws
 * EScriptCallError, and the message names the argument by its one-based position.
 */
#include "uScriptHostInterface.h"

#include <cmath>

namespace dd {

namespace {

const TScriptValue &argument(const TScriptArgs &args, std::size_t index)
{
    // Messages count from 1, so a call with no arguments asking for index 0 fails with "Missing
    // argument 1".
    if (index >= args.size())
        throw EScriptCallError("Missing argument " + std::to_string(index + 1));
    return args[index];
}

// Marked noreturn so that each reader can end with it and needs no return statement after it.
[[noreturn]] void wrongKind(std::size_t index, const char *wanted)
{
    throw EScriptCallError("Argument " + std::to_string(index + 1) + " is not " + wanted);
}

} // namespace

bool ScriptArgBool(const TScriptArgs &args, std::size_t index)
{
    const TScriptValue &value = argument(args, index);
    if (const bool *b = std::get_if<bool>(&value))
        return *b;
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return *i != 0;
    wrongKind(index, "a Boolean");
}

std::int64_t ScriptArgInt(const TScriptArgs &args, std::size_t index)
{
    const TScriptValue &value = argument(args, index);
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return *i;
    if (const bool *b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    wrongKind(index, "an integer");
}

double ScriptArgFloat(const TScriptArgs &args, std::size_t index)
{
    const TScriptValue &value = argument(args, index);
    if (const double *d = std::get_if<double>(&value))
        return *d;
    // Very large int64 values can lose precision when they are widened to double.
    if (const std::int64_t *i = std::get_if<std::int64_t>(&value))
        return double(*i);
    wrongKind(index, "a number");
}

QString ScriptArgString(const TScriptArgs &args, std::size_t index)
{
    const TScriptValue &value = argument(args, index);
    if (const QString *s = std::get_if<QString>(&value))
        return *s;
    wrongKind(index, "a text");
}

QStringList ScriptArgStrings(const TScriptArgs &args, std::size_t index)
{
    const TScriptValue &value = argument(args, index);
    if (const QStringList *list = std::get_if<QStringList>(&value))
        return *list;
    if (const QString *s = std::get_if<QString>(&value))
        return QStringList{*s};
    wrongKind(index, "an array of texts");
}

} // namespace dd
