#pragma once

#include <array>
#include <string>

// Records the table operations take; sizes as the drawing format's readers expect.
struct DxfLineType {
    char name[512] = {};
    int flags = 0;
    char description[512] = {};
    int elements = 0; // at most 30
    double totalLength = 0.0;
    double lengths[30] = {};
};

struct DxfTextStyle {
    char name[512] = {};
    char primaryFontFilename[512] = {};
    int flags = 0;
    int textGenerationFlags = 0;
    double fixedHeight = 0.0;
    double widthFactor = 0.0;
    double lastHeightUsed = 0.0;
    double obliqueAngle = 0.0;
};

struct DxfDimStyle {
    char name[512] = {};
};

struct DxfPoint {
    double x = 0.0, y = 0.0, z = 0.0;
};

// A writer of DXF text drawings that follows which section and table is open,
// so entries can only go where they belong. Every operation returns 1 when it
// was written, 0 when refused (nothing written) or on failure. The drawing is
// kept in memory and reaches the disk only at Close, through a temporary file
// renamed over the target: a drawing that is not closed leaves no file behind.
// Lines end in CR LF and reals are printed "%f"-style whatever the locale.
class CDxfFile {
public:
    enum Section { kHeader = 1, kTables = 4, kBlocks = 8, kEntities = 16 };
    enum Table { kDimStyle = 4, kLayer = 8, kLineType = 16, kStyle = 32 };
    static constexpr int kMaxDimStyles = 50;

    CDxfFile();
    ~CDxfFile();
    CDxfFile(const CDxfFile&) = delete;
    CDxfFile& operator=(const CDxfFile&) = delete;

    // 0 when the folder of path does not exist.
    int OpenFile(const char* path);
    int Open(const std::string& path) { return OpenFile(path.c_str()); }
    // Refused while a section is open; 0 also when the file cannot be written
    // (the reason in LastError()).
    int Close();
    bool IsOpen() const { return m_open != 0; }
    const std::string& LastError() const { return m_error; }

    int BeginSection(int section);
    int EndSection();
    int BeginTable(int table);
    int EndTable();
    int AddLineType(const DxfLineType& lineType);
    int AddLayer(const char* name, int colour, const char* lineType);
    int AddTextStyle(const DxfTextStyle& style);
    int AddDimStyle(const DxfDimStyle& style);
    int SetCurrent(const char* layer, const char* lineType = nullptr);

    int Line(double x1, double y1, double x2, double y2);
    int Point(double x, double y, double thickness = 0.0);
    int Circle(double x, double y, double radius);
    int PolyLine(int n, const DxfPoint* points);
    int Text(const char* text, double x, double y, double height, double rotation = 0.0,
             double widthFactor = 0.0, const char* style = nullptr);

    int WriteInt(int code, int value);
    int WriteReal(int code, double value);
    // CR and LF in the value become blanks: a value is one line of the file.
    int WriteString(int code, const char* value);

    int GetDimStyleCount() const { return m_nDimStyles; }
    const DxfDimStyle& GetDimStyle(int i) const { return m_dimStyles[std::size_t(i)]; }
    int GetCurrentSection() const { return m_section; }
    int GetCurrentTable() const { return m_table; }

private:
    void Reset();
    int InTable(int table) const;
    int EntityStart(const char* name);

    int m_open = 0;
    std::string m_path;
    std::string m_buffer;
    std::string m_error;
    char m_layer[32] = {};
    char m_lineType[32] = {};
    char m_textStyle[32] = {};
    char m_arrowBlock[32] = {};
    int m_colour = 0;
    int m_sectionsWritten = 0;
    int m_section = 0;
    int m_tablesWritten = 0;
    int m_table = 0;
    int m_nDimStyles = 0;
    std::array<DxfDimStyle, kMaxDimStyles> m_dimStyles{};
};
