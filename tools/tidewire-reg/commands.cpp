// The commands. Output goes to the given stream; questions (without /f) go to stderr and read
// their answer from stdin, so a script without /f and without input changes nothing.
#include "tools/tidewire-reg/commands.h"

#include "platform/registry/regkey.h"
#include "tools/tidewire-reg/exportfile.h"
#include "tools/tidewire-reg/reading.h"
#include "tools/tidewire-reg/toolerror.h"
#include "tools/tidewire-reg/valuetext.h"

#include <iostream>
#include <sstream>
#include <strings.h>

namespace tidewire::reg {

namespace {

bool confirm(const std::string& question)
{
    std::cerr << question << " (Yes/No)? " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return strcasecmp(answer.c_str(), "y") == 0 || strcasecmp(answer.c_str(), "yes") == 0;
}

// `forceFlag` is the option that answers yes in advance for this command (/f, or export's /y).
void requireConfirmation(const Options& options, const std::string& question,
                         const char* forceFlag = "/f")
{
    if (!options.force && !confirm(question))
        throw ToolError(std::string("The operation was cancelled; ") + forceFlag
                        + " does it without asking.");
}

RegKey openKey(const KeyName& key)
{
    RegKey opened;
    if (const LONG rc = opened.open(key.root, key.path.c_str()); rc != ERROR_SUCCESS)
        failWithCode(key.display(), rc);
    return opened;
}

std::string displayName(const std::string& valueName)
{
    return valueName.empty() ? "(Default)" : valueName;
}

void printValue(const Value& value, std::ostream& out)
{
    out << displayName(value.name) << '\t' << typeName(value.type) << '\t' << queryText(value)
        << '\n';
}

void exportKey(HKEY key, const std::string& path, std::ostream& out)
{
    out << "[" << exportKeyPath(path) << "]\r\n";
    for (const Value& value : allValues(key, path))
        out << exportLine(value) << "\r\n";
    out << "\r\n";
    for (const std::string& name : subKeyNames(key, path)) {
        RegKey child;
        if (const LONG rc = child.open(key, name.c_str()); rc != ERROR_SUCCESS)
            failWithCode(path + "\\" + name, rc);
        exportKey(child.get(), path + "\\" + name, out);
    }
}

}  // namespace

void runQuery(const KeyName& key, const Options& options, std::ostream& out)
{
    const RegKey opened = openKey(key);
    if (options.valueName) {
        const std::optional<Value> value = readValue(opened.get(), *options.valueName, key.display());
        if (!value)
            failWithCode(key.display() + ", value " + displayName(*options.valueName),
                         ERROR_FILE_NOT_FOUND);
        printValue(*value, out);
        return;
    }
    const std::vector<Value> values = allValues(opened.get(), key.display());
    const std::vector<std::string> subKeys = subKeyNames(opened.get(), key.display());
    // A key with neither values nor subkeys still answers with its own name, so an empty key
    // is told apart from a query that printed nothing.
    if (values.empty() && subKeys.empty())
        out << key.display() << '\n';
    for (const Value& value : values)
        printValue(value, out);
    for (const std::string& name : subKeys)
        out << key.display() << '\\' << name << '\n';
}

void runAdd(const KeyName& key, const Options& options)
{
    const DWORD type = parseTypeName(options.type.value_or("REG_SZ"));
    const std::string bytes = parseData(type, options.data.value_or(""), options.separator);
    RegKey created;
    if (const LONG rc = created.create(key.root, key.path.c_str()); rc != ERROR_SUCCESS)
        failWithCode(key.display(), rc);
    // Without /v, /ve, /t or /d the command only makes the key; with /t or /d it sets the
    // unnamed value.
    if (!options.valueName && !options.type && !options.data)
        return;
    const std::string name = options.valueName.value_or("");
    if (readValue(created.get(), name, key.display()))
        requireConfirmation(options, "Value " + displayName(name) + " exists, overwrite it");
    const LONG rc = RegSetValueExA(created.get(), name.c_str(), 0, type,
                                   reinterpret_cast<const BYTE*>(bytes.data()),
                                   static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS)
        failWithCode(key.display() + ", value " + displayName(name), rc);
}

void runDelete(const KeyName& key, const Options& options)
{
    const RegKey opened = openKey(key);
    if (options.valueName) {
        const std::string& name = *options.valueName;
        requireConfirmation(options, "Delete the registry value " + displayName(name));
        if (const LONG rc = RegDeleteValueA(opened.get(), name.c_str()); rc != ERROR_SUCCESS)
            failWithCode(key.display() + ", value " + displayName(name), rc);
    } else if (options.allValues) {
        requireConfirmation(options, "Delete all values under the registry key " + key.display());
        for (const Value& value : allValues(opened.get(), key.display()))
            if (const LONG rc = RegDeleteValueA(opened.get(), value.name.c_str());
                rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
                failWithCode(key.display() + ", value " + displayName(value.name), rc);
    } else {
        if (key.path.empty())
            throw ToolError(key.display() + ": a root key cannot be deleted");
        requireConfirmation(options, "Permanently delete the registry key " + key.display());
        if (const LONG rc = RegDeleteTreeA(key.root, key.path.c_str()); rc != ERROR_SUCCESS)
            failWithCode(key.display(), rc);
    }
}

void runExport(const KeyName& key, const std::string& file, const Options& options)
{
    const RegKey opened = openKey(key);
    ExportFile output(file);
    if (output.exists())
        requireConfirmation(options, "File " + file + " exists, overwrite it", "/y");
    std::ostringstream text;
    text << "REGEDIT4\r\n\r\n";
    exportKey(opened.get(), key.display(), text);
    output.commit(text.str());
}

}  // namespace tidewire::reg
