// A compiled help file (.chm) read through libchm: its objects by path ("/Topic.htm"), and the
// facts its #SYSTEM object records (title, default topic, contents file). Read-only; one open file
// per object, closed with it. Only a regular file is opened (a FIFO or a folder is "not a compiled
// help file"), and an object whose recorded length the file's size cannot back is not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct chmFile;

namespace tidewire::help {

class ChmFile {
public:
    enum class Status { Open, Unreadable, NotCompiledHelp };

    explicit ChmFile(const std::string& path);
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    Status status() const { return m_status; }
    // Why the file could not be read ("No such file or directory"); "" when it is open.
    const std::string& error() const { return m_error; }
    const std::string& path() const { return m_path; }

    bool contains(const std::string& object) const;
    // The object's bytes, or nullopt when the file has no such object or it cannot be read whole.
    std::optional<std::string> read(const std::string& object) const;
    // Every file object with its full path ("/images/server.png"), the file's own "#" and "$"
    // objects left out.
    std::vector<std::string> objects() const;

    // From #SYSTEM, "" when not recorded; paths are object paths ("/toc.hhc").
    const std::string& title() const { return m_title; }
    const std::string& defaultTopic() const { return m_defaultTopic; }
    const std::string& contentsFile() const { return m_contentsFile; }

private:
    void readSystem();

    std::string m_path;
    ::chmFile* m_file = nullptr;
    std::uint64_t m_size = 0;  // of the file, in bytes
    Status m_status = Status::Unreadable;
    std::string m_error;
    std::string m_title;
    std::string m_defaultTopic;
    std::string m_contentsFile;
};

}  // namespace tidewire::help
