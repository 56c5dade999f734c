/*
 * Keeps the application's settings in a profile store opened lazily through Qt's QSettings, and
 * handles the temperature-unit conversions. Reads and writes go through Key, which maps a section
 * and key to one setting name. Text settings are parsed with the locale-free helpers below.
 * LoadConfig reads every section once at start-up, after the application name and language are
 * known, fills defaults and clamps values the field-of-view maths cannot use. SaveConfig writes
 * the same keys back in one pass and flushes them, so the store reaches disk at close.
 */
#include "app/core/BaseApp.h"

#include "app/core/Cp1252.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "app/core/ProfileFile.h"
#include "app/core/UiText.h"
#include "app/imaging/Utf8Text.h"
#include "platform/thalix/IrLib.h"

#include <QByteArray>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Maps a decimal count to a printf format; any value other than 0 or 1, negative or larger, gets
// two decimals. The results are string literals, so the pointer kept in dllVar.format never
// dangles.
const char* FormatForDecimals(int decimals) {
    switch (decimals) {
    case 0:
        return "%5.0f";
    case 1:
        return "%5.1f";
    default:
        return "%5.2f";
    }
}

// QSettings treats "/" as the group separator, so section "Options" with key "JpegQuality" becomes
// "Options/JpegQuality".
QString Key(const std::string& section, const std::string& key) {
    return QString::fromStdString(section + "/" + key);
}

// Strips only spaces and tabs from both ends; other whitespace, such as a line break, stays and
// makes the number parsers fail.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Registry numbers are 32 bits: a colour may be stored as 4294967295 and
// still means the same bits as -1.
std::optional<int> ParseProfileInt(std::string_view text) {
    // from_chars accepts no leading '+', so it is dropped first: "+12" reads as 12.
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Trailing text rejects the value ("12px" reads as missing), as does empty text.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    // The accepted range runs from the smallest int32 to the largest uint32, so both signed and
    // unsigned spellings of 32 bits pass.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // Through uint32 the value wraps: 4294967295 becomes -1, 4294967294 becomes -2.
    return static_cast<int>(static_cast<std::uint32_t>(v));
}

// Reals kept as text are read like atof, by their leading number, without the
// locale; text that starts with no number reads as missing.
std::optional<double> ParseRealText(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Out-of-range text, "inf" and "nan" all read as missing. Text after the number is ignored:
    // "21.7mm" gives 21.7.
    if (ec != std::errc() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The buffer holds the widest fixed form of any finite double plus the precision; if conversion
// still fails the text is "0". Example: 100 with precision 2 gives "100.00".
std::string FormatFixed(double value, int precision) {
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

} // namespace

void CBaseApp::SetProfilePath(std::string iniPath) {
    // Dropping the open store makes the next Profile() call open the new path.
    m_profile.reset();
    m_profilePath = std::move(iniPath);
}

QSettings& CBaseApp::Profile() {
    if (!m_profile) {
        // The resolved default path is stored back into m_profilePath, so GetProfilePath and the
        // failure log in SaveConfig show the real file.
        if (m_profilePath.empty())
            m_profilePath = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                .toStdString() +
                            "/Brellin/ORX.conf";
        m_profile = std::make_unique<QSettings>(QString::fromStdString(m_profilePath),
                                                profile_file::Format());
    }
    return *m_profile;
}

// A stored integer returns as is; text goes through ParseProfileInt, so "4294967295" gives -1 and
// "abc" the default. A missing key, a list or a byte block gives the default.
int CBaseApp::GetProfileInt(const std::string& section, const std::string& key, int defaultValue) {
    const QVariant v = Profile().value(Key(section, key));
    switch (v.typeId()) {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::QString:
        return ParseProfileInt(v.toString().toStdString()).value_or(defaultValue);
    default:
        return defaultValue;
    }
}

// A stored integer comes back as its decimal text, 5 as "5".
std::string CBaseApp::GetProfileString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) {
    const QVariant v = Profile().value(Key(section, key));
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
        return v.toString().toStdString();
    default: // missing, a list or a binary block
        return defaultValue;
    }
}

// Anything but a byte block, including a missing key, gives an empty vector, the same result as a
// stored empty block.
std::vector<std::uint8_t> CBaseApp::GetProfileBinary(const std::string& section,
                                                     const std::string& key) {
    const QVariant v = Profile().value(Key(section, key));
    if (v.typeId() != QMetaType::QByteArray)
        return {};
    const QByteArray bytes = v.toByteArray();
    return {bytes.begin(), bytes.end()};
}

void CBaseApp::WriteProfileInt(const std::string& section, const std::string& key, int value) {
    Profile().setValue(Key(section, key), value);
}

void CBaseApp::WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value) {
    Profile().setValue(Key(section, key), QString::fromStdString(value));
}

void CBaseApp::WriteProfileBinary(const std::string& section, const std::string& key,
                                  const std::vector<std::uint8_t>& value) {
    Profile().setValue(Key(section, key), QByteArray(reinterpret_cast<const char*>(value.data()),
                                                     static_cast<qsizetype>(value.size())));
}

// The status is read after sync, so false reports a failure of this write.
bool CBaseApp::FlushProfile() {
    Profile().sync();
    return Profile().status() == QSettings::NoError;
}

// Only 0 and 1 are accepted; then the number and its text ("°C" for 0, "°F" for 1) change
// together.
bool CBaseApp::SetThermalUnit(int unit) {
    if (unit != 0 && unit != 1)
        return false;
    dllVar.unit = unit;
    std::strcpy(dllVar.unitText, unit == 0 ? "°C" : "°F");
    return true;
}

double CBaseApp::CelsiusToUnit(double celsius) const {
    // Any nonzero unit converts as Fahrenheit: 20 °C gives 68.
    return dllVar.unit != 0 ? celsius * 1.8 + 32 : celsius;
}

double CBaseApp::UnitToCelsius(double value) const {
    // The inverse of CelsiusToUnit under the same test: 68 gives 20 when the unit is nonzero.
    return dllVar.unit != 0 ? (value - 32) / 1.8 : value;
}

double CBaseApp::CelsiusDiffToUnit(double celsius) const {
    // No offset for differences: a 5 degree Celsius spread shows as 9.
    return dllVar.unit != 0 ? celsius * 1.8 : celsius;
}

void CBaseApp::LoadRTConfig() {
    WriteLog("CBaseApp::LoadRTConfig()");
    // The three counters read and write under the same "RT_Config" keys, and each defaults to 0.
    m_RTnum_imgSIT = GetProfileInt("RT_Config", "m_RTnum_imgSIT", 0);
    m_RTnum_seqSVT = GetProfileInt("RT_Config", "m_RTnum_seqSVT", 0);
    m_RTnum_seqROI = GetProfileInt("RT_Config", "m_RTnum_seqROI", 0);
}

void CBaseApp::SaveRTConfig() {
    WriteProfileInt("RT_Config", "m_RTnum_imgSIT", m_RTnum_imgSIT);
    WriteProfileInt("RT_Config", "m_RTnum_seqSVT", m_RTnum_seqSVT);
    WriteProfileInt("RT_Config", "m_RTnum_seqROI", m_RTnum_seqROI);
}

void CBaseApp::LoadMatrixConfig() {
    // With nothing stored the matrix is 3 by 3 with type 0.
    m_matrixFile.SetCol(GetProfileInt("Matrix_Config", "m_Col", 3));
    m_matrixFile.SetLine(GetProfileInt("Matrix_Config", "m_Line", 3));
    m_matrixFile.SetType(GetProfileInt("Matrix_Config", "m_type", 0));
}

void CBaseApp::SaveMatrixConfig() {
    WriteProfileInt("Matrix_Config", "m_Col", m_matrixFile.GetCol());
    WriteProfileInt("Matrix_Config", "m_Line", m_matrixFile.GetLine());
    WriteProfileInt("Matrix_Config", "m_type", m_matrixFile.GetType());
}

void CBaseApp::LoadConfig() {
    WriteLog("CBaseApp::LoadConfig()");
    // The text-info block gets its defaults first; the "ROITool" reads below then overwrite its
    // fields one by one.
    InitTextInfo(&m_TextInfo);

    // The section name comes from m_strAppName, so the application identity must be set before
    // this runs.
    const std::string cfg = m_strAppName + "_Config";
    const auto real = [&](const std::string& section, const std::string& key, const char* def) {
        // The default text is parsed as well and dereferenced, so each default given to real must
        // be a valid number. A stored "abc" falls back to it; a stored "12.5x" gives 12.5.
        return ParseRealText(GetProfileString(section, key, def)).value_or(*ParseRealText(def));
    };
    m_imgFolder = GetProfileString(cfg, "m_imgFolder", m_defImgFolder);
    m_svtFolder = GetProfileString(cfg, "m_svtFolder", m_defSvtFolder);
    m_trdFolder = GetProfileString(cfg, "m_trdFolder", m_defTrdFolder);
    m_palFolder = GetProfileString(cfg, "m_palFolder", m_defPalFolder);
    m_prjFolder = GetProfileString(cfg, "m_prjFolder", m_defPrjFolder);
    m_expFolder = GetProfileString(cfg, "m_expFolder", m_defExpFolder);
    m_lastProject = GetProfileString(cfg, "m_lastProject", m_defPrjFolder + "prova.prj");
    for (std::size_t i = 0; i < m_dotFormat.size(); ++i) {
        m_dotFormat[i] = GetProfileString(cfg, "m_dotFormat" + std::to_string(i), "");
        // The template list 4 has always been kept under both names; the second wins.
        if (i == 4)
            m_dotFormat[4] = GetProfileString(cfg, "m_dotFormat50", "");
    }
    // No fallback to a second name for these five.
    for (std::size_t i = 0; i < m_dotNFormat.size(); ++i)
        m_dotNFormat[i] = GetProfileString(cfg, "m_dotNFormat" + std::to_string(i), "");
    // Nothing stored: the language start-up chose, so that the dialog shows it
    // and the exit keeps it.
    m_lngName =
        GetProfileString(cfg, "m_lngName", m_wLangId == kLangItalian ? "Italian" : "English");
    // SaveConfig stores these two as text with two decimals, and they are read back as text here.
    m_TmaxDef = real(cfg, "m_TmaxDef", "100.0");
    m_TminDef = real(cfg, "m_TminDef", "0.0");
    m_AutoGainDef = GetProfileInt(cfg, "m_AutoGainDef", 1);
    m_PrjGainDef = GetProfileInt(cfg, "m_PrjGainDef", 0);
    m_palName = GetProfileString(cfg, "m_palName", "palette_01");

    // The configured palette is read from the folder as stored, before it is normalised.
    m_palNumColors = 256;
    // A stored empty name reads as the default palette.
    if (m_palName.empty())
        m_palName = "palette_01";
    // A palette that fails to load is reported with its name, then the name is cleared and the
    // colour count set to 0.
    if (!LoadPaletteFile(m_palFolder + m_palName + ".pal", 256, m_palColors)) {
        ShowMessageBox(FormatUiText(LoadResString(108), {m_palName}), MB_OK);
        m_palName.clear();
        m_palNumColors = 0;
    }
    NormalizeFolders();

    // The face name is cut to one byte less than the array, and the array is zeroed first, so the
    // copy always ends in a terminator.
    const std::string face = Utf8TruncateBytes(GetProfileString("ROITool", "lfFaceName", "Arial"),
                                               sizeof m_TextInfo.lfont.lfFaceName - 1);
    std::memset(m_TextInfo.lfont.lfFaceName, 0, sizeof m_TextInfo.lfont.lfFaceName);
    std::memcpy(m_TextInfo.lfont.lfFaceName, face.data(), face.size());
    m_TextInfo.lfont.lfCharSet =
        static_cast<std::uint8_t>(GetProfileInt("ROITool", "lfCharSet", 238));
    m_TextInfo.lfont.lfHeight = GetProfileInt("ROITool", "lfHeight", -10);
    m_TextInfo.lfont.lfOrientation = GetProfileInt("ROITool", "lfOrientation", 0);
    m_TextInfo.lfont.lfWeight = GetProfileInt("ROITool", "lfWeight", 0);
    m_TextInfo.lfont.lfItalic = static_cast<std::uint8_t>(GetProfileInt("ROITool", "lfItalic", 0));
    m_TextInfo.lfont.lfUnderline =
        static_cast<std::uint8_t>(GetProfileInt("ROITool", "lfUnderline", 0));
    m_TextInfo.fcolor = static_cast<std::uint32_t>(GetProfileInt("ROITool", "fcolor", 0));
    m_TextInfo.bcolor = static_cast<std::uint32_t>(GetProfileInt("ROITool", "bcolor", 0xFFFFFF));
    m_TextInfo.opaque = static_cast<std::uint8_t>(GetProfileInt("ROITool", "opaque", 1));
    // The profile keeps a whole percent: 29 becomes 0.29.
    m_TextInfo.b_opacity = static_cast<float>(GetProfileInt("ROITool", "opacity", 0) / 100.0);
    m_TextInfo.b_round = static_cast<std::uint8_t>(GetProfileInt("ROITool", "roundradius", 25));
    ROIcolor = static_cast<std::uint32_t>(GetProfileInt("ROITool", "ROIcolor", 0xFFFFFF));

    JpegQuality = GetProfileInt("Options", "JpegQuality", 90);
    dllVar.unit = GetProfileInt("Options", "ThermalUnit", 0);
    dllVar.decimals = GetProfileInt("Options", "Decimal", 2);
    // The format follows the decimal count read just above; with 3 it still gets two decimals.
    dllVar.format = FormatForDecimals(dllVar.decimals);
    // An unknown unit stays in dllVar as a number; its text is left as it was.
    SetThermalUnit(dllVar.unit);
    // The project options default to off, and mixed loading to on.
    AutoPrjAdd = GetProfileInt("Options", "AutoPrjAdd", 0);
    AutoLoadPrj = GetProfileInt("Options", "AutoLoadPrj", 0);
    MixLoadON = GetProfileInt("Options", "MixLoadON", 1);

    m_camera = GetProfileString("QUVA_FOV", "m_camera", "NEC Thermocamera");
    m_pix_h = GetProfileInt("QUVA_FOV", "m_pix_h", 320);
    m_pix_v = GetProfileInt("QUVA_FOV", "m_pix_v", 240);
    m_fov_h = real("QUVA_FOV", "m_fov_h", "21.7");
    m_fov_v = real("QUVA_FOV", "m_fov_v", "16.4");
    m_dim_h = real("QUVA_FOV", "m_dim_h", "0.0");
    m_dim_v = real("QUVA_FOV", "m_dim_v", "0.0");
    m_dista = real("QUVA_FOV", "m_dista", "10.0");
    // Settings the field-of-view maths cannot use take their defaults; a
    // small distance is the tool window's to raise.
    if (m_pix_h <= 0)
        m_pix_h = 320;
    if (m_pix_v <= 0)
        m_pix_v = 240;
    auto angle = [](double& a, double fallback) {
        // An angle must lie strictly between 0 and 180 degrees; 0, 180, negatives and non-finite
        // values take the default.
        if (!std::isfinite(a) || a <= 0 || a >= 180)
            a = fallback;
    };
    angle(m_fov_h, 21.7);
    angle(m_fov_v, 16.4);
    // Negative or non-finite sizes become 0; the defaults are 0 as well.
    for (double* size : {&m_dim_h, &m_dim_v})
        if (!std::isfinite(*size) || *size < 0)
            *size = 0.0;
    // Only a non-finite distance is replaced; zero or negative values are kept.
    if (!std::isfinite(m_dista))
        m_dista = 10.0;
    m_aviCodec = GetProfileString("AVI", "codec", "DIB");
    Fusion = GetProfileInt("Options", "Fusion", 0);
    BatchImg = GetProfileInt("Options", "BatchImg", 0);
    ROI_NOTE = GetProfileInt("Options", "ROI_NOTE", 0);
    UpdateUrl = GetProfileString("Options", "UpdateUrl", "");
    UpdateKey = GetProfileString("Options", "UpdateKey", "");
    HelpBookUrl = GetProfileString("Options", "HelpBookUrl", "");

    // Only the maximized flag is read here; the rectangle is read by GetStoredWindowRect.
    if (GetProfileInt("Screen", "maximized", 0) != 0)
        m_nCmdShow = SW_SHOWMAXIMIZED;

    // Called last, after the main section, as SaveConfig writes them first.
    LoadRTConfig();
    LoadMatrixConfig();
}

bool CBaseApp::SaveConfig(const FrameState& frame) {
    // Pending writes collect in the store until FlushProfile at the end, so this order matches no
    // order on disk.
    SaveMatrixConfig();
    SaveRTConfig();

    // Same section name as LoadConfig, so the keys round-trip only while m_strAppName is
    // unchanged.
    const std::string cfg = m_strAppName + "_Config";
    WriteProfileString(cfg, "m_imgFolder", m_imgFolder);
    WriteProfileString(cfg, "m_svtFolder", m_svtFolder);
    WriteProfileString(cfg, "m_palFolder", m_palFolder);
    WriteProfileString(cfg, "m_prjFolder", m_prjFolder);
    WriteProfileString(cfg, "m_expFolder", m_expFolder);
    WriteProfileString(cfg, "m_trdFolder", m_trdFolder);
    WriteProfileString(cfg, "m_lastProject", m_lastProject);
    WriteProfileString(cfg, "m_palName", m_palName);
    for (std::size_t i = 0; i < m_dotFormat.size(); ++i)
        WriteProfileString(cfg, "m_dotFormat" + std::to_string(i), m_dotFormat[i]);
    for (std::size_t i = 0; i < m_dotNFormat.size(); ++i)
        WriteProfileString(cfg, "m_dotNFormat" + std::to_string(i), m_dotNFormat[i]);
    // Template list 4 is also written under the second name that LoadConfig reads last, so both
    // names hold the same text after a save.
    WriteProfileString(cfg, "m_dotFormat50", m_dotFormat[4]);
    WriteProfileString(cfg, "m_lngName", m_lngName);
    // Written as text, 100 as "100.00", and read back through ParseRealText.
    WriteProfileString(cfg, "m_TmaxDef", FormatFixed(m_TmaxDef, 2));
    WriteProfileString(cfg, "m_TminDef", FormatFixed(m_TminDef, 2));
    WriteProfileInt(cfg, "m_AutoGainDef", m_AutoGainDef);
    WriteProfileInt(cfg, "m_PrjGainDef", m_PrjGainDef);

    // A maximized or minimized window keeps the last normal rectangle stored.
    WriteProfileInt("Screen", "maximized", frame.maximized ? 1 : 0);
    // Only a normal window's rectangle overwrites the stored one.
    if (!frame.maximized && !frame.minimized) {
        WriteProfileInt("Screen", "left", static_cast<int>(frame.rect.left));
        WriteProfileInt("Screen", "top", static_cast<int>(frame.rect.top));
        WriteProfileInt("Screen", "right", static_cast<int>(frame.rect.right));
        WriteProfileInt("Screen", "bottom", static_cast<int>(frame.rect.bottom));
    }

    // The face name is a terminated char array, so it is written up to its terminator.
    WriteProfileString("ROITool", "lfFaceName", m_TextInfo.lfont.lfFaceName);
    WriteProfileInt("ROITool", "lfCharSet", m_TextInfo.lfont.lfCharSet);
    WriteProfileInt("ROITool", "lfOrientation", m_TextInfo.lfont.lfOrientation);
    WriteProfileInt("ROITool", "lfHeight", m_TextInfo.lfont.lfHeight);
    WriteProfileInt("ROITool", "lfWeight", m_TextInfo.lfont.lfWeight);
    WriteProfileInt("ROITool", "lfItalic", m_TextInfo.lfont.lfItalic);
    WriteProfileInt("ROITool", "lfUnderline", m_TextInfo.lfont.lfUnderline);
    // The colours pass through int, so 0xFFFFFFFF is stored as -1 and reads back as the same bits.
    WriteProfileInt("ROITool", "fcolor", static_cast<int>(m_TextInfo.fcolor));
    WriteProfileInt("ROITool", "bcolor", static_cast<int>(m_TextInfo.bcolor));
    WriteProfileInt("ROITool", "opaque", m_TextInfo.opaque);
    // Cut toward zero, but a percent that went in whole comes out whole:
    // 0.29f times 100 is 28.99999.
    WriteProfileInt("ROITool", "opacity",
                    static_cast<int>(std::trunc(static_cast<double>(m_TextInfo.b_opacity) * 100.0 +
                                                (m_TextInfo.b_opacity < 0 ? -1e-4 : 1e-4))));
    WriteProfileInt("ROITool", "roundradius", m_TextInfo.b_round);
    WriteProfileInt("ROITool", "ROIcolor", static_cast<int>(ROIcolor));

    WriteProfileInt("Options", "JpegQuality", JpegQuality);
    WriteProfileInt("Options", "ThermalUnit", dllVar.unit);
    WriteProfileInt("Options", "Decimal", dllVar.decimals);
    WriteProfileInt("Options", "AutoPrjAdd", AutoPrjAdd);
    WriteProfileInt("Options", "AutoLoadPrj", AutoLoadPrj);
    WriteProfileInt("Options", "MixLoadON", MixLoadON);
    WriteProfileInt("Options", "ROI_NOTE", ROI_NOTE);

    WriteProfileString("QUVA_FOV", "m_camera", m_camera);
    WriteProfileInt("QUVA_FOV", "m_pix_h", m_pix_h);
    WriteProfileInt("QUVA_FOV", "m_pix_v", m_pix_v);
    // One decimal only, so a finer angle or size comes back rounded to tenths.
    WriteProfileString("QUVA_FOV", "m_fov_h", FormatFixed(m_fov_h, 1));
    WriteProfileString("QUVA_FOV", "m_fov_v", FormatFixed(m_fov_v, 1));
    WriteProfileString("QUVA_FOV", "m_dim_h", FormatFixed(m_dim_h, 1));
    WriteProfileString("QUVA_FOV", "m_dim_v", FormatFixed(m_dim_v, 1));
    WriteProfileString("QUVA_FOV", "m_dista", FormatFixed(m_dista, 1));
    WriteProfileString("AVI", "codec", m_aviCodec);
    WriteProfileInt("Options", "Fusion", Fusion);
    WriteProfileInt("Options", "BatchImg", BatchImg);
    WriteProfileString("Options", "UpdateUrl", UpdateUrl);
    WriteProfileString("Options", "UpdateKey", UpdateKey);
    WriteProfileString("Options", "HelpBookUrl", HelpBookUrl);

    // The format is rebuilt from the decimal count, which may have changed since start-up.
    dllVar.format = FormatForDecimals(dllVar.decimals);
    // Every write above lands on disk here; a failure is logged with the resolved path and
    // returned to the caller.
    const bool written = FlushProfile();
    if (!written)
        WriteLog("CBaseApp::SaveConfig() profile not written: " + m_profilePath);
    return written;
}
