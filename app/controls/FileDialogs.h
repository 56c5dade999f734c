#pragma once

#include <QFileDialog>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Dialog flags the callers pass, with their usual values.
enum FileDialogFlags : unsigned {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

struct FileDialogFilter {
    std::string description;
    std::string patterns; // "*.a;*.b"
    bool operator==(const FileDialogFilter&) const = default;
};

// Everything a file dialog is asked to show; filterIndex counts from 1.
struct FileDialogRequest {
    bool open = true;
    bool folderOnly = false; // a folder picker: the answer is a folder
    bool noNewFolder = false;
    std::string title;
    std::string folder;
    std::string fileName;
    std::vector<FileDialogFilter> filters;
    int filterIndex = 1;
    std::string defaultExt;
    unsigned flags = 0;
};

struct FileDialogAnswer {
    bool ok = false;
    std::string path;
    int filterIndex = 1; // the filter chosen, from 1
};

// The dialogs run through one replaceable runner, so tests answer them
// without a window. Returns the runner in place before.
using FileDialogRunner = std::function<FileDialogAnswer(const FileDialogRequest&)>;
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);
FileDialogAnswer RunFileDialog(const FileDialogRequest& request);

// The configured image folder where image dialogs start.
void SetImageFolderProvider(std::function<std::string()> provider);

// path is read (proposed name) and written (chosen path); true only for OK.
// type, when given, is read (type to preselect) and written: the type of an
// extension typed that the list offers, else that of the chosen filter. A name
// keeps any extension of that type; one without gets the type's first.
// A save dialog's answer may get an extension, or another one, after the
// dialog asked about replacing it: a file under the name that comes out is
// asked about again, and No is a cancel.
bool PromptImageFileName(std::string& path, unsigned flags, bool open, int* type);
bool PromptDxfFileName(std::string& path, unsigned flags, bool open);
bool PromptTxtFileName(std::string& path, unsigned flags, bool open);
bool PromptProjectFileName(std::string& path, unsigned flags, bool open);

// Rules of the dialogs, apart from any window.
std::vector<FileDialogFilter> SplitFilterList(std::string_view nulSeparated);
std::vector<FileDialogFilter> SplitBarFilter(std::string_view barSeparated);
int PreselectedImageType(const int* type);
std::string DefaultExtensionOf(int type);  // "jpg" for 6: three letters after a leading "*."
std::string ChosenTypeExtension(int type); // ".jpg": the dot and three letters after the first '*'
// The chosen path with the chosen type's extension, unless it has one of
// that type's own already.
std::string FinishImagePath(std::string path, int chosenType);
// The format whose own patterns hold the extension of path (any case); 0 when none.
int ExtensionType(const std::string& path);
// The format the save list offers for the extension of path; 0 when none.
int TypedImageType(const std::string& path);
std::string TypeChangeFileName(const std::string& typedTitle, const std::string& patterns);
QString QtNameFilter(const FileDialogFilter& filter);

// A file dialog's list as the interface shows the rest: sizes and dates in the
// default locale's formats (Qt's model formats them with the system's), and
// every column at least as wide as its title. For dialogs that use Qt's own
// widgets; every dialog of the program does.
void ShowListInInterfaceFormats(QFileDialog& dialog);

// The image dialog: in a save dialog a new filter computes the typed name with
// that filter's extension; the name box is rewritten only on systems that do
// not do so themselves (IsWindowsMajor6 false). A dialog given a default
// extension adds to a name typed without one the first extension of the
// filter picked, the default one when that filter has none ("*").
class MyCFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit MyCFileDialog(bool open, QWidget* parent = nullptr);

    void SetFilterList(const std::vector<FileDialogFilter>& filters);
    // Empty: nothing is added to a name.
    void SetDefaultExtension(const QString& ext);
    void accept() override;
    // The name the last type change computed; empty when none.
    QString LastTypeChangeName() const { return m_lastTypeChangeName; }
    void OnTypeChange(const QString& nameFilter);

private:
    QString TypedTitle() const;
    void FollowType(const QString& nameFilter);

    bool m_open;
    std::vector<FileDialogFilter> m_filters;
    QString m_defaultExt;
    QString m_lastTypeChangeName;
};
