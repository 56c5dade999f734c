/*
 * Builds the requests for image, DXF, text, project and folder dialogs and runs each through a
 * replaceable runner, which falls back to Qt's own non-native dialog. After the answer comes back,
 * the chosen names get an extension added or changed, and the user is asked before a file under
 * the renamed name is replaced. The runner and the image-folder provider are shared globals behind
 * one mutex. MyCFileDialog keeps its filter entries in the same order as Qt's name filters, so an
 * index in nameFilters() picks the matching entry.
 */
#include "app/controls/FileDialogs.h"

#include "app/core/CFileName.h"
#include "app/core/FormatTable.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/core/Utilities.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <utility>

namespace {

constexpr unsigned kAskReplace = 63011; // "%s already exists. Replace it?"

// Guards both g_runner and g_imageFolder.
std::mutex g_mutex;
// While empty, RunFileDialog uses the Qt dialogs.
FileDialogRunner g_runner;
std::function<std::string()> g_imageFolder;

// The size and date columns of QFileSystemModel, formatted again with the
// default locale.
class InterfaceFormatsModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Columns 1 and 3 are QFileSystemModel's size and date; every other column and role passes
    // through unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        QVariant shown = QIdentityProxyModel::data(index, role);
        constexpr int kSize = 1, kDate = 3;
        if (role != Qt::DisplayRole || (index.column() != kSize && index.column() != kDate))
            return shown;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Folders show no size; a row not read yet shows nothing.
        if (!files || shown.toString().isEmpty())
            return shown;
        // size() and lastModified() take indexes of the source model, not of this proxy.
        const QModelIndex source = mapToSource(index);
        const QLocale locale;
        if (index.column() == kSize)
            return locale.formattedDataSize(files->size(source));
        return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    }
};

FileDialogAnswer RunQtFolderDialog(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title),
                       QString::fromStdString(request.folder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    ShowListInInterfaceFormats(dialog);
    FileDialogAnswer answer;
    // The answer stays not ok when the dialog is cancelled or returns no selection.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        answer.ok = true;
        answer.path = dialog.selectedFiles().first().toStdString();
    }
    return answer;
}

FileDialogAnswer RunQtDialog(const FileDialogRequest& request) {
    if (request.folderOnly)
        return RunQtFolderDialog(request);
    MyCFileDialog dialog(request.open, QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(request.title));
    if (!request.folder.empty())
        dialog.setDirectory(QString::fromStdString(request.folder));
    dialog.SetFilterList(request.filters);
    // filterIndex is 1-based: 2 with three filters selects filters[1]. Outside the range, Qt's
    // default filter stays.
    if (request.filterIndex >= 1 && request.filterIndex <= int(request.filters.size()))
        dialog.selectNameFilter(
            QtNameFilter(request.filters[std::size_t(request.filterIndex - 1)]));
    dialog.SetDefaultExtension(QString::fromStdString(request.defaultExt));
    // Open mode without OFN_FILEMUSTEXIST accepts a name that does not exist yet; save mode keeps
    // the accept mode's file mode.
    if (request.open)
        dialog.setFileMode(request.flags & OFN_FILEMUSTEXIST ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    // A wildcard in the name box is a filter there, not a name.
    const QString name = QString::fromStdString(request.fileName);
    if (!name.isEmpty() && !name.contains(QLatin1Char('*')))
        dialog.selectFile(name);

    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.ok = true;
    answer.path = dialog.selectedFiles().first().toStdString();
    const QStringList filters = dialog.nameFilters();
    // A selected filter missing from the list gives -1 + 1 = 0, which becomes 1.
    answer.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = 1;
    return answer;
}

// The provider is copied under the lock and called after it is released, so a provider that sets a
// provider or runner does not block on the mutex, which is not recursive.
std::string ImageFolder() {
    std::function<std::string()> provider;
    {
        std::lock_guard lock(g_mutex);
        provider = g_imageFolder;
    }
    return provider ? provider() : std::string();
}

// A save dialog asks before replacing the name it was answered with; the name
// written may be another, once an extension is added or changed after it. A
// file under that other name is replaced only when the user says so, No being
// the default. False: nothing may be written.
bool MayWriteFinishedName(const FileDialogRequest& request, const std::string& checked,
                          const std::string& written) {
    // When the name is unchanged, the dialog has already asked, or was told not to ask, so nothing
    // more is needed.
    if (request.open || !(request.flags & OFN_OVERWRITEPROMPT) || written == checked)
        return true;
    // A link, even a broken one, is there to be replaced too.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(written, ec)))
        return true;
    // Only Yes allows the write; No and any other answer refuse it.
    return ShowMessageBox(FormatUiText(LoadUiString(kAskReplace), {written}),
                          MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// The answer of a dialog for files of one extension, which a name without
// one gets whatever the answer. No to replacing the extended name is a cancel.
bool TakeAnswerWithExt(const FileDialogRequest& request, const FileDialogAnswer& answer,
                       std::string_view ext, std::string& path) {
    std::string written = answer.path;
    AddExtIfMissing(written, ext);
    // On a cancel or a No, the caller's own path is given the extension in the same way and the
    // chosen name is dropped.
    if (!answer.ok || !MayWriteFinishedName(request, answer.path, written)) {
        AddExtIfMissing(path, ext);
        return false;
    }
    path = std::move(written);
    return true;
}

// The DXF and text dialogs differ only in their texts.
bool PromptFixedFileName(std::string& path, unsigned flags, bool open, const char* filter,
                         const char* ext) {
    FileDialogRequest request;
    request.open = open;
    request.flags = flags;
    request.filters = SplitBarFilter(filter);
    request.title = LoadUiString(open ? 117 : 118);
    request.folder = path;
    // Opening puts a wildcard such as "*.dxf" in the name box, which RunQtDialog treats as a
    // filter and does not select.
    request.fileName = open ? std::string("*") + ext : path;
    return TakeAnswerWithExt(request, RunFileDialog(request), ext, path);
}

} // namespace

// Returns the runner it replaced, so a caller can put it back.
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner) {
    std::lock_guard lock(g_mutex);
    std::swap(g_runner, runner);
    return runner;
}

FileDialogAnswer RunFileDialog(const FileDialogRequest& request) {
    FileDialogRunner runner;
    {
        std::lock_guard lock(g_mutex);
        runner = g_runner;
    }
    return runner ? runner(request) : RunQtDialog(request);
}

void SetImageFolderProvider(std::function<std::string()> provider) {
    std::lock_guard lock(g_mutex);
    g_imageFolder = std::move(provider);
}

// Reads description/pattern pairs, each ending in NUL, up to an empty description or an incomplete
// pair. For example "A\0*.a\0B\0*.b\0\0" gives {A, *.a} and {B, *.b}.
std::vector<FileDialogFilter> SplitFilterList(std::string_view list) {
    std::vector<FileDialogFilter> out;
    std::size_t pos = 0;
    while (pos < list.size() && list[pos] != '\0') {
        const std::size_t descEnd = list.find('\0', pos);
        if (descEnd == std::string_view::npos)
            break;
        const std::size_t patEnd = list.find('\0', descEnd + 1);
        if (patEnd == std::string_view::npos)
            break;
        out.push_back({std::string(list.substr(pos, descEnd - pos)),
                       std::string(list.substr(descEnd + 1, patEnd - descEnd - 1))});
        pos = patEnd + 1;
    }
    return out;
}

std::vector<FileDialogFilter> SplitBarFilter(std::string_view text) {
    std::string nul(text);
    for (char& c : nul)
        if (c == '|')
            c = '\0';
    // The string keeps its embedded NULs, and its view has the full size. "x (*.x)|*.x||" becomes
    // one pair and stops at the final NUL.
    return SplitFilterList(nul);
}

// A null pointer preselects type 6, and type 0 is taken as 1.
int PreselectedImageType(const int* type) {
    const int t = type ? *type : 6;
    return t == 0 ? 1 : t;
}

// Takes the three letters after a leading "*.": "*.jpg;*.jpeg" gives "jpg". Patterns that start
// otherwise give an empty string.
std::string DefaultExtensionOf(int type) {
    const std::string patterns = GetFormatPatterns(type);
    if (patterns.rfind("*.", 0) != 0)
        return {};
    return patterns.substr(2, 3);
}

// Four characters from the first '*' on, dot included: "*.jpg;*.jpeg" gives ".jpg".
std::string ChosenTypeExtension(int type) {
    const std::string patterns = GetFormatPatterns(type);
    const std::size_t star = patterns.find('*');
    if (star == std::string::npos)
        return {};
    return patterns.substr(star + 1, 4);
}

std::string FinishImagePath(std::string path, int chosenType) {
    // Any extension of the type's own is kept as typed: IR_0001.jpeg is a
    // JPG name as IR_0001.jpg is.
    if (chosenType > 0 && ExtensionType(path) == chosenType)
        return path;
    // For example "IR_0001.png" with a type whose pattern starts "*.jpg" loses ".png" and becomes
    // "IR_0001.jpg". A name with no extension only gets one added.
    const std::string ext = ChosenTypeExtension(chosenType);
    const std::string letters = ext.size() > 1 ? ext.substr(1) : std::string();
    if (CFileName(path).GetExtension() != letters)
        path = CFileName(path).GetPathName_WOExt();
    AddExtIfMissing(path, ext);
    return path;
}

int ExtensionType(const std::string& path) {
    std::string ext = CFileName(path).GetExtension();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Lower-casing lets "A.JPG" match the pattern "*.jpg".
    const int type = ext.empty() ? 0 : GetTypeFromExtension(ext);
    if (type <= 0)
        return 0;
    // The lookup reads the last letters only: "xbmp" is no BMP name.
    const std::string patterns = ";" + GetFormatPatterns(type) + ";";
    // The semicolons on both sides make the search match only a whole pattern, so "*.bmp" never
    // matches inside a longer one.
    return patterns.find(";*." + ext + ";") != std::string::npos ? type : 0;
}

int TypedImageType(const std::string& path) {
    const int type = ExtensionType(path);
    // Only types that have a place in the save list count.
    return type > 0 && GetFormatFilterIndex(type, false) >= 0 ? type : 0;
}

std::string TypeChangeFileName(const std::string& typedTitle, const std::string& patterns) {
    const std::size_t dot = patterns.find('.');
    if (typedTitle.empty() || dot == std::string::npos)
        return {};
    // Adds the dot and up to three letters of the first pattern: "plan" with "*.dxf" gives
    // "plan.dxf". An empty title, or patterns with no dot, give an empty name.
    return typedTitle + patterns.substr(dot, 4);
}

QString QtNameFilter(const FileDialogFilter& filter) {
    // Qt reads the patterns from the parentheses at the end of the text.
    QString description = QString::fromStdString(filter.description).trimmed();
    const int paren = description.lastIndexOf(QLatin1Char('('));
    // paren > 0 keeps a description that begins with '(' whole. "file DXF (*.dxf) " becomes "file
    // DXF", then "file DXF (*.dxf)" again.
    if (paren > 0 && description.endsWith(QLatin1Char(')')))
        description = description.left(paren).trimmed();
    QStringList patterns =
        QString::fromStdString(filter.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // With "*.*" the result is "Tutti i file (*)", so names without a dot are listed too.
    for (QString& p : patterns)
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*"); // every file, with or without a dot
    return description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool PromptImageFileName(std::string& path, unsigned flags, bool open, int* type) {
    FileDialogRequest request;
    request.open = open;
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags;
    request.title = LoadUiString(open ? 112 : 113);
    const int preselected = PreselectedImageType(type);
    const int position = GetFormatFilterIndex(preselected, open);
    // GetFormatFilterIndex is 0-based; a type it does not know (-1) falls back to the first
    // filter.
    request.filterIndex = position >= 0 ? position + 1 : 1;
    request.defaultExt = DefaultExtensionOf(preselected);
    request.filters = SplitFilterList(GetFormatFilter(open));
    request.folder = ImageFolder();
    request.fileName = path;

    const FileDialogAnswer answer = RunFileDialog(request);
    if (!answer.ok)
        return false;
    std::string chosen = answer.path;
    int chosenType = 0;
    if (type) {
        // Back to 0-based for the format lookup.
        chosenType = GetFormatFromFilterIndex(answer.filterIndex - 1, open);
        // A name typed with the extension of a format the list offers is
        // saved in that format, whatever the list still shows.
        if (const int typed = TypedImageType(chosen); !open && typed != 0)
            chosenType = typed;
        // Without a type pointer the answer is kept unchanged, and the check below then always
        // passes because both names are equal.
        chosen = FinishImagePath(chosen, chosenType);
    }
    // No to the renamed file leaves the caller's values as a cancel does.
    if (!MayWriteFinishedName(request, answer.path, chosen))
        return false;
    // path and *type change only here, once everything has passed.
    path = std::move(chosen);
    if (type)
        *type = chosenType;
    return true;
}

bool PromptDxfFileName(std::string& path, unsigned flags, bool open) {
    return PromptFixedFileName(path, flags, open,
                               "file DXF (*.dxf) |*.dxf|Tutti i file (*.*)|*.*||", ".dxf");
}

bool PromptTxtFileName(std::string& path, unsigned flags, bool open) {
    return PromptFixedFileName(path, flags, open,
                               "file Testo (*.txt) |*.txt|Tutti i file (*.*)|*.*||", ".txt");
}

bool PromptProjectFileName(std::string& path, unsigned flags, bool open) {
    FileDialogRequest request;
    request.open = open;
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags;
    request.filterIndex = 1;
    request.defaultExt = "prj";
    // Only one filter, so the answer's filter index is not read.
    request.filters = {{LoadUiString(116), "*.prj"}};
    request.title = LoadUiString(open ? 114 : 115);
    request.folder = path;
    // A wildcard name preselects nothing and leaves the dialog in the folder given by path.
    request.fileName = "*.prj";
    return TakeAnswerWithExt(request, RunFileDialog(request), ".prj", path);
}

namespace {

// The widest size and date the list may show, in the interface's formats.
int WidestSample(const QFontMetrics& fm, int column) {
    // Measures each fixed sample with the default locale's format and keeps the widest. Any column
    // other than 1 or 3 gives 0.
    const QLocale locale;
    int widest = 0;
    if (column == 1) {
        for (const qint64 size : {qint64(1048063), qint64(1073217535), qint64(1098974756863)})
            widest = std::max(widest, fm.horizontalAdvance(locale.formattedDataSize(size)));
    } else if (column == 3) {
        for (const int hour : {10, 12, 22, 23})
            widest = std::max(widest, fm.horizontalAdvance(locale.toString(
                                          QDateTime(QDate(2026, 12, 28), QTime(hour, 58)),
                                          QLocale::ShortFormat)));
    }
    return widest;
}

// Widens the dialog, once it is laid out, so the list's columns show their
// sizes and dates whole beside a usable name column; never past the screen.
class ColumnRoom : public QObject {
public:
    // Parented to the dialog, so it is deleted along with the dialog.
    ColumnRoom(QFileDialog* dialog, QTreeView* view) : QObject(dialog), m_view(view) {}

protected:
    // Acts on the first Show only, then removes itself. For example, with columns needing 700 and
    // a 600-pixel viewport the dialog grows by 100, from 800 to 900, unless the screen's free
    // width minus the frame is smaller. It always returns false, so the Show event still goes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        watched->removeEventFilter(this);
        auto* dialog = static_cast<QFileDialog*>(watched);
        QHeaderView* header = m_view->header();
        int need = 0;
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                need += header->sectionSize(i);
        // Room for a name of some 30 characters at least.
        const int nameNeed = m_view->fontMetrics().averageCharWidth() * 30;
        if (header->count() > 0 && header->sectionSize(0) < nameNeed)
            need += nameNeed - header->sectionSize(0);
        const int missing = need - m_view->viewport()->width();
        if (missing <= 0)
            return false;
        int width = dialog->width() + missing;
        if (const QScreen* screen = dialog->screen())
            width = std::min(width, screen->availableGeometry().width() -
                                        (dialog->frameGeometry().width() - dialog->width()));
        if (width > dialog->width())
            dialog->resize(width, dialog->height());
        return false;
    }

private:
    QTreeView* m_view;
};

} // namespace

void ShowListInInterfaceFormats(QFileDialog& dialog) {
    // The child named "treeView" is the detail list of Qt's own dialog.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details)
        return; // a native dialog formats its own list
    // A proxy that is already set is kept.
    if (!dialog.proxyModel())
        dialog.setProxyModel(new InterfaceFormatsModel(&dialog));
    // Qt sizes the columns for English figures ("128.88 GB"); the titles of
    // another language, and its sizes and dates, may need more.
    QHeaderView* header = details->header();
    // The focus-frame margin on both sides, as in TextCut, plus one average character.
    const int margins =
        2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1) +
        details->fontMetrics().averageCharWidth();
    for (int i = 0; i < header->count(); ++i) {
        const int sample = WidestSample(details->fontMetrics(), i);
        // Sections only ever widen, and each gets at least its own size hint.
        const int need = std::max(header->sectionSizeHint(i), sample > 0 ? sample + margins : 0);
        if (header->sectionSize(i) < need)
            header->resizeSection(i, need);
    }
    dialog.installEventFilter(new ColumnRoom(&dialog, details));
}

MyCFileDialog::MyCFileDialog(bool open, QWidget* parent) : QFileDialog(parent), m_open(open) {
    // Qt's own dialog, whose detail list and name box the members below look up by name.
    setOption(QFileDialog::DontUseNativeDialog, true);
    ShowListInInterfaceFormats(*this);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    connect(this, &QFileDialog::filterSelected, this, &MyCFileDialog::OnTypeChange);
}

void MyCFileDialog::SetFilterList(const std::vector<FileDialogFilter>& filters) {
    // Kept in the same order as the name filters, so an index into nameFilters() picks the
    // matching entry.
    m_filters = filters;
    QStringList names;
    for (const FileDialogFilter& f : filters)
        names << QtNameFilter(f);
    setNameFilters(names);
}

QString MyCFileDialog::TypedTitle() const {
    // Without the name box, the title is empty and OnTypeChange does nothing more.
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return {};
    return QString::fromStdString(CFileName(edit->text().toStdString()).GetFileTitle());
}

void MyCFileDialog::SetDefaultExtension(const QString& ext) {
    m_defaultExt = ext;
    FollowType(selectedNameFilter());
}

void MyCFileDialog::accept() {
    // Whichever way the type was picked, a bare name gets its extension.
    FollowType(selectedNameFilter());
    QFileDialog::accept();
}

// A plain first pattern such as "*.jpg" in "*.jpg;*.jpeg" sets the suffix "jpg". A pattern with a
// wildcard after "*.", such as "*.*", keeps m_defaultExt. When m_defaultExt is empty, no suffix is
// set whatever the filter.
void MyCFileDialog::FollowType(const QString& nameFilter) {
    QString suffix = m_defaultExt;
    const int index = int(nameFilters().indexOf(nameFilter));
    if (!suffix.isEmpty() && index >= 0 && index < int(m_filters.size())) {
        const std::string& patterns = m_filters[std::size_t(index)].patterns;
        const std::string first = patterns.substr(0, patterns.find(';'));
        if (first.rfind("*.", 0) == 0 && first.find_first_of("*?", 2) == std::string::npos)
            suffix = QString::fromStdString(first.substr(2));
    }
    setDefaultSuffix(suffix);
}

void MyCFileDialog::OnTypeChange(const QString& nameFilter) {
    FollowType(nameFilter);
    // Open dialogs only update the suffix.
    if (m_open)
        return;
    const QString title = TypedTitle();
    if (title.isEmpty())
        return;
    const int index = int(nameFilters().indexOf(nameFilter));
    if (index < 0 || index >= int(m_filters.size()))
        return;
    // The renamed name is stored in every case, but it is written into the name box only when
    // IsWindowsMajor6() is false.
    m_lastTypeChangeName = QString::fromStdString(
        TypeChangeFileName(title.toStdString(), m_filters[std::size_t(index)].patterns));
    if (!IsWindowsMajor6())
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(m_lastTypeChangeName);
}
