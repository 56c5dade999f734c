#pragma once

#include "app/controls/FittedText.h"
#include "app/core/BaseApp.h"
#include "platform/thalix/CxImage.h"
#include "reports/ReportControls.h"
#include "reports/ReportDialog.h"
#include "support/CameraFiles.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A camera file of tests/data/thermal copied to target, with what mark adds
// (ROIs, audit fields) kept in its analysis file as the program keeps it.
inline void CopyCameraFile(const char* camera, const std::filesystem::path& target,
                           const std::function<void(CxImage&)>& mark = {}) {
    std::filesystem::copy_file(ThermalDir() / camera, target,
                               std::filesystem::copy_options::overwrite_existing);
    if (!mark)
        return;
    CxImage image;
    ASSERT_TRUE(image.Load(target.string())) << target << " " << image.GetLastError();
    mark(image);
    ASSERT_TRUE(image.SaveZYK(target.string())) << image.GetLastError();
}

// The folders a report writes to, as an installed program has them: the
// data folder and the export folder (which holds the shipped templates);
// the settings a run changes are put back afterwards.
class ReportFolders {
public:
    explicit ReportFolders(const std::filesystem::path& root)
        : m_data(root / "data"), m_export(root / "export") {
        std::filesystem::create_directories(m_data);
        std::filesystem::create_directories(m_export);
        for (const auto& e : std::filesystem::directory_iterator(
                 std::filesystem::path(ORX_SOURCE_DIR) / "resources/templates"))
            std::filesystem::copy_file(e.path(), m_export / e.path().filename());
        m_saved = {theApp.AppDataPath, theApp.m_expFolder};
        m_dot = theApp.m_dotFormat;
        m_dotN = theApp.m_dotNFormat;
        theApp.AppDataPath = m_data.string() + "/";
        theApp.m_expFolder = m_export.string();
    }
    ~ReportFolders() {
        theApp.AppDataPath = m_saved.first;
        theApp.m_expFolder = m_saved.second;
        theApp.m_dotFormat = m_dot;
        theApp.m_dotNFormat = m_dotN;
    }
    ReportFolders(const ReportFolders&) = delete;
    ReportFolders& operator=(const ReportFolders&) = delete;

    const std::filesystem::path& Data() const { return m_data; }
    const std::filesystem::path& Export() const { return m_export; }
    // Names of the files of a folder with an extension, sorted.
    static std::vector<std::string> Files(const std::filesystem::path& folder,
                                          const std::string& ext) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ext)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_data, m_export;
    std::pair<std::string, std::string> m_saved;
    std::array<std::string, 6> m_dot;
    std::array<std::string, 5> m_dotN;
};

// What a user saw of a report window's run.
struct ReportWindowRun {
    std::string title;
    std::string status;
    std::string shown;      // the status as the line shows it
    bool shownFits = false; // within the line's width
    bool exportStaysOn = true;
};

// Goes through a report window as a user does: the files of the given rows
// unchecked and "Next" when it opens on its files, the given check boxes of
// the next page set (id, checked), the export button pressed; keeps what the
// window showed and closes it.
inline void PressExport(ReportDialog& d, const std::vector<std::pair<int, bool>>& boxes,
                        ReportWindowRun& seen, const std::vector<int>& uncheckedRows = {}) {
    seen.title = d.windowTitle().toStdString();
    auto* grid = qobject_cast<QTableWidget*>(d.Control(report::kFileGrid));
    for (int row : uncheckedRows) {
        ASSERT_TRUE(grid && grid->isVisible() && grid->item(row, 1)) << row;
        grid->item(row, 1)->setCheckState(Qt::Unchecked);
    }
    auto* next = qobject_cast<QAbstractButton*>(d.Control(report::kNextPage));
    if (next && next->isVisible())
        next->click();
    for (const auto& [id, on] : boxes) {
        auto* box = qobject_cast<QCheckBox*>(d.Control(id));
        ASSERT_NE(box, nullptr) << id;
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << id;
        if (box->isChecked() != on)
            box->click();
    }
    auto* exportButton = qobject_cast<QAbstractButton*>(d.Control(report::kExportButton));
    ASSERT_TRUE(exportButton->isVisible() && exportButton->isEnabled());
    exportButton->click();
    seen.status = FittedFullText(d.Control(report::kStatusLine)).toStdString();
    const auto* line = qobject_cast<QLabel*>(d.Control(report::kStatusLine));
    seen.shown = line->text().toStdString();
    seen.shownFits = line->fontMetrics().horizontalAdvance(line->text()) <= LabelTextRoom(line);
    seen.exportStaysOn = exportButton->isEnabled();
    d.reject();
}

// Each sheet of a workbook: its name, A1 and how many pictures it holds; the
// rows of an audit results sheet (TA name, TAi, TWi, TWe, U and the status),
// how many ROIs a ROI sheet lists, how many rows and columns a data sheet fills.
inline const char* const kReadWorkbook = R"(
import re, sys, zipfile, posixpath, openpyxl
import xml.etree.ElementTree as ET
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
def rels(z, part):
    d, f = posixpath.split(part)
    name = posixpath.join(d, '_rels', f + '.rels')
    if name not in z.namelist():
        return {}
    def at(t):
        return t[1:] if t.startswith('/') else posixpath.normpath(posixpath.join(d, t))
    return {r.get('Id'): at(r.get('Target')) for r in ET.fromstring(z.read(name))}
def pictures(z, sheet):
    return sum(len(re.findall(rb'<(?:\w+:)?pic>', z.read(t)))
               for t in rels(z, sheet).values() if '/drawings/' in t)
z = zipfile.ZipFile(sys.argv[1])
book = rels(z, 'xl/workbook.xml')
parts = [book[s.get(R + 'id')] for s in ET.fromstring(z.read('xl/workbook.xml')).iter()
         if s.tag.endswith('}sheet')]
wb = openpyxl.load_workbook(sys.argv[1])
def head(ws, title):
    return next(r for r in range(1, ws.max_row + 1) if ws.cell(r, 1).value == title)
for ws, part in zip(wb.worksheets, parts):
    print(ws.title, ws['A1'].value, pictures(z, part))
    if ws.title.endswith('_ORX'):
        for r in range(head(ws, 'TA') + 1, ws.max_row + 1):
            if ws.cell(r, 1).value:
                v = [ws.cell(r, c).value for c in (1, 5, 6, 7, 10, 11)]
                v[1:4] = (f'{float(x):.2f}' for x in v[1:4])
                v[4] = f'{float(v[4]):.3f}'
                print(' ', ';'.join(map(str, v)))
    if ws.title.endswith('_ROI'):
        h = head(ws, 'N.')
        print('  ROIs', sum(1 for r in range(h + 1, ws.max_row + 1) if ws.cell(r, 1).value))
    if ws.title.endswith('_Dati'):
        print('  cells', ws.max_row, ws.max_column)
)";

// A Word document's pictures, the placeholders left anywhere in it, and how
// often each name given after the file appears in its text.
inline const char* const kReadDocument = R"(
import re, sys, docx
d = docx.Document(sys.argv[1])
texts = [p.text for p in d.paragraphs]
texts += [c.text for t in d.tables for r in t.rows for c in r.cells]
text = '\n'.join(texts)
print(len(d.inline_shapes), sorted(set(re.findall(r'\[[A-Z]+_[A-Z0-9_]*\]', text))))
for name in sys.argv[2:]:
    print(name, text.count(name))
)";
