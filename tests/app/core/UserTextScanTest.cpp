// Texts a user sees come from the string tables or from Qt's own catalogue.
// This scan reads the window layers' sources for string literals handed to
// calls that show text, and fails on any that is not in the reviewed list
// beside it (texts the templates give in one language, proper names, file
// types and the like).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Calls whose arguments a user reads.
constexpr std::string_view kSinks[] = {"setText",
                                       "setWindowTitle",
                                       "setToolTip",
                                       "setPlaceholderText",
                                       "setLabelText",
                                       "addItem",
                                       "addItems",
                                       "insertItem",
                                       "setItemText",
                                       "addTab",
                                       "insertTab",
                                       "setTabText",
                                       "setTitle",
                                       "setHorizontalHeaderLabels",
                                       "setVerticalHeaderLabels",
                                       "setHeaderLabels",
                                       "setStatusTip",
                                       "showMessage",
                                       "setWhatsThis",
                                       "ShowMessageBox",
                                       "addAction",
                                       "addMenu",
                                       "getItem",
                                       "getText",
                                       "getInt",
                                       "getDouble",
                                       "getOpenFileName",
                                       "getSaveFileName",
                                       "getExistingDirectory",
                                       "setCancelButtonText",
                                       "setButtonText",
                                       "setInformativeText",
                                       "setDetailedText",
                                       "addRow",
                                       "setSuffix",
                                       "setPrefix",
                                       "setSpecialValueText"};
// Widgets and dialogs whose constructor takes a caption.
constexpr std::string_view kCaptioned[] = {
    "QLabel",  "QPushButton", "QCheckBox",       "QRadioButton",    "QGroupBox",
    "QAction", "QToolButton", "QTreeWidgetItem", "QListWidgetItem", "QTableWidgetItem",
    "QMenu",   "QMessageBox", "QProgressDialog", "QFileDialog"};

// The cast to unsigned char keeps isalnum defined for bytes above 127.
bool IsIdent(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The source with comments blanked; literals are kept as written.
std::string WithoutComments(const std::string& s) {
    // The copy has the source's length, so positions found in it are positions in the source;
    // newlines inside block comments are kept as well.
    std::string out = s;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"' || s[i] == '\'') {
            const char q = s[i];
            for (++i; i < s.size() && s[i] != q && s[i] != '\n'; ++i)
                if (s[i] == '\\')
                    ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            for (; i < s.size() && s[i] != '\n'; ++i)
                out[i] = ' ';
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            // An unclosed block comment blanks the rest of the file.
            const std::size_t stop = end == std::string::npos ? s.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
            // Steps back one, since the loop's ++i would otherwise pass over the first character
            // after the comment.
            --i;
        }
    }
    return out;
}

std::size_t SkipSpace(const std::string& s, std::size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// The string literals between the parenthesis at open and its partner.
std::vector<std::string> LiteralsOfCall(const std::string& s, std::size_t open) {
    std::vector<std::string> literals;
    // The parenthesis at open brings depth to 1, and the scan ends at the partner that returns it
    // to 0. A semicolon at the call's own level also ends it, so an unbalanced call stops at the
    // end of its statement.
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        const char c = s[i];
        // Character literals are stepped over too, so a quoted parenthesis leaves depth alone, but
        // only double-quoted literals are collected, as written with their escapes.
        if (c == '"' || c == '\'') {
            const std::size_t start = i + 1;
            for (++i; i < s.size() && s[i] != c; ++i)
                if (s[i] == '\\')
                    ++i;
            if (c == '"')
                literals.push_back(s.substr(start, i - start));
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            break;
        } else if (c == ';' && depth <= 1) {
            break;
        }
    }
    return literals;
}

// A literal that reads as words: two letters in a row (any byte of a UTF-8
// letter counts), and not the path of one of the program's icons.
bool IsWords(const std::string& literal) {
    // An icon path is passed over even when it holds words.
    if (literal.find(":/icons/") != std::string::npos)
        return false;
    int run = 0;
    for (unsigned char c : literal) {
        // Any byte of 0x80 or above counts as a letter, so é alone, two UTF-8 bytes, reads as
        // words, while %d or a1b does not.
        run = std::isalpha(c) || c >= 0x80 ? run + 1 : 0;
        if (run >= 2)
            return true;
    }
    return false;
}

// True when the word before position i is "new".
bool AfterNew(const std::string& s, std::size_t i) {
    std::size_t k = i;
    while (k > 0 && std::isspace(static_cast<unsigned char>(s[k - 1])))
        --k;
    // Blanks before i are passed over, then new must stand as a whole word, so renew does not
    // count.
    return k >= 3 && s.compare(k - 3, 3, "new") == 0 && (k == 3 || !IsIdent(s[k - 4]));
}

using Hit = std::pair<std::string, std::string>; // file, literal as written

// The relative path is stored with each literal so that a hit matches its line in the reviewed
// list exactly.
void ScanFile(const fs::path& file, const std::string& rel, std::set<Hit>& hits) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Searching the text with comments blanked leaves commented-out calls unreported.
    const std::string s = WithoutComments(buffer.str());
    auto take = [&](std::size_t open) {
        for (const std::string& literal : LiteralsOfCall(s, open))
            if (IsWords(literal))
                hits.emplace(rel, literal);
    };
    for (std::string_view sink : kSinks) {
        // Every occurrence is checked, each search starting one past the last match.
        for (std::size_t i = s.find(sink); i != std::string::npos; i = s.find(sink, i + 1)) {
            const std::size_t after = i + sink.size();
            // Only whole names count: addItem inside addItems or myaddItem is passed over, and
            // addItems has its own entry.
            if ((i > 0 && IsIdent(s[i - 1])) || (after < s.size() && IsIdent(s[after])))
                continue;
            // Blanks may stand between the name and its parenthesis. A name not followed by one,
            // such as &QMenu::addAction, is passed over.
            const std::size_t open = SkipSpace(s, after);
            if (open < s.size() && s[open] == '(')
                take(open);
        }
    }
    for (std::string_view type : kCaptioned) {
        for (std::size_t i = s.find(type); i != std::string::npos; i = s.find(type, i + 1)) {
            const std::size_t after = i + type.size();
            if ((i > 0 && IsIdent(s[i - 1])) || (after < s.size() && IsIdent(s[after])))
                continue;
            std::size_t j = SkipSpace(s, after);
            // "Type name(" declares one; "new Type(" makes one.
            const std::size_t name = j;
            // Reads the identifier after the type; with none, a parenthesis right after the type
            // counts only when new comes before it.
            while (j < s.size() && IsIdent(s[j]))
                ++j;
            const bool declared = j > name;
            const bool made = !declared && AfterNew(s, i);
            j = SkipSpace(s, j);
            if ((declared || made) && j < s.size() && s[j] == '(')
                take(j);
        }
    }
}

} // namespace

TEST(UserTexts, WindowLayersShowNoLiteralOutsideTheTablesButTheReviewedOnes) {
    // Both the reviewed list and the scanned folders are found under ORX_SOURCE_DIR.
    const fs::path root = ORX_SOURCE_DIR;
    std::set<Hit> allowed;
    {
        std::ifstream list(root / "tests/app/core/UserTextsAllowed.txt");
        ASSERT_TRUE(list) << "the reviewed list is missing";
        std::string line;
        while (std::getline(list, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            // The first tab splits the file from the literal; everything after it, tabs included,
            // is the literal.
            const std::size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            allowed.emplace(line.substr(0, tab), line.substr(tab + 1));
        }
    }
    std::set<Hit> hits;
    for (const char* folder : {"app/frame", "app/controls", "app/core", "view", "palette",
                               "browser", "energy", "reports", "document"}) {
        // A folder that does not exist makes the iterator throw, which fails the test.
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& p = entry.path();
            // Paths are relative to the root with forward slashes, so they match the list's form
            // on any platform.
            if (entry.is_regular_file() && (p.extension() == ".cpp" || p.extension() == ".h"))
                ScanFile(p, p.lexically_relative(root).generic_string(), hits);
        }
    }
    // The scan must see the texts it is meant to catch.
    EXPECT_GT(hits.size(), 50u);
    std::vector<std::string> unreviewed;
    for (const Hit& h : hits)
        if (!allowed.count(h))
            unreviewed.push_back(h.first + "\t" + h.second);
    // Each unreviewed hit is printed in the list's own form: file, tab, literal.
    EXPECT_TRUE(unreviewed.empty()) << "string literals shown to the user outside the tables:\n"
                                    << [&] {
                                           std::string all;
                                           for (const std::string& u : unreviewed)
                                               all += u + "\n";
                                           return all;
                                       }();
}
