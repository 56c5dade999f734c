#pragma once

#include <string>

// Takes a path apart into drive, folder, title and extension. Both '/' and '\'
// separate folders, so names read from files written elsewhere split too.
// Never touches the file system except in Exist, and never changes the path.
class CFileName {
public:
    explicit CFileName(std::string path = {});
    virtual ~CFileName() = default;

    std::string GetExtension() const;      // without the dot
    std::string GetFileName() const;       // title + extension
    std::string GetFileTitle() const;      // name without folder and last extension
    std::string GetPathName_WOExt() const; // the path without its last extension
    std::string GetRoot() const;           // drive + folder, ending in a separator
    bool Exist() const;                    // a file or a folder of that name exists

    const std::string& GetPath() const { return m_path; }

private:
    struct Pieces {
        std::string drive, directory, title, extension;
    };
    Pieces Split() const;

    std::string m_path;
};
