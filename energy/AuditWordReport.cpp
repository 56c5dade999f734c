#include "energy/AuditWordReport.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/imaging/CxFileName.h"
#include "energy/model/orxGrid.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/ReportFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

std::string Int(long v) {
    return std::to_string(v);
}

std::string Fixed(const char* format, double v) {
    return FormatC(format, v);
}

const char* Limit(double value, double limit) {
    // A value without order (not a number) is no excess.
    return value > limit ? "U supera il valore limite di zona" : "OK";
}

} // namespace

AuditWordReport::AuditWordReport() {
    m_logName = "DlgOrxWord";
    // Values go in whole: our document has no length limit for a replacement.
    m_maxValue = std::string::npos;
    m_bNoteField = false;
    m_bPageSearch = true;
    m_bCover = 1;
    m_bSummary = 0;
    const std::string folder = report::DataFolder();
    m_strBmpFile = report::JoinPath(folder, "orx.bmp");
    m_strDocFile = report::JoinPath(folder, "orx.docx");
}

AuditWordReport::~AuditWordReport() = default;

std::uint8_t& AuditWordReport::AuditFlag(int section) {
    static constexpr std::uint8_t AuditWordReport::*kFlags[kAuditSections] = {
        &AuditWordReport::m_bCover, &AuditWordReport::m_bTestArea, &AuditWordReport::m_bResults,
        &AuditWordReport::m_bCertificate, &AuditWordReport::m_bSummary};
    return this->*kFlags[section > 0 && section < kAuditSections ? section : ACover];
}

void AuditWordReport::RememberTemplate(int section, const std::string& name) {
    if (section >= 0 && section < kAuditSections)
        theApp.m_dotNFormat[static_cast<std::size_t>(section)] = name;
}

void AuditWordReport::One(const char* find, const std::string& value) {
    // Record texts are typed by the user: no control character reaches the page.
    std::string clean;
    clean.reserve(value.size());
    for (char c : value)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            clean += c;
    ReplaceOne(find, clean);
}

int AuditWordReport::StepsPerFile() const {
    // Cover and Results take no steps: alone they leave the bar where it is.
    return (m_bTestArea ? 1 : 0) + (m_bCertificate ? 1 : 0) + (m_bSummary ? 1 : 0);
}

void AuditWordReport::ScanTemplates() {
    for (int s = 0; s < kAuditSections; ++s)
        if (AuditFlag(s) && !ScanDotImage(TemplatePath(s), s))
            Message(Text(258));
}

std::string AuditWordReport::FailureText(const std::string& why) const {
    return Text(299) + "\n" + why;
}

void AuditWordReport::InsertImg(std::string path, std::int16_t kind, int index) {
    const CxFileName file(path);
    const int type = file.GetTypeFromExt();
    const char* placeholder = PicturePlaceholder(kind);
    // A picture the page has no place for is neither made nor missed.
    if (type == 0 || !placeholder || !m_Doc.Contains(placeholder))
        return;
    CxImage picture;
    long dpi = 0;
    if (TakesAsThermal(path)) {
        CxImage* source = ActiveImage();
        if (!source)
            return;
        if (kind == 0)
            // The image as it is: neither scaled nor blended with its photograph.
            picture.Copy(*source, true, true, true);
        else
            // Kind 4 reads the photograph without reloading the image's analysis
            // data: an open document keeps its unsaved ROIs.
            DrawPicture(*source, path, kind, index, picture);
        dpi = static_cast<long>(picture.GetHeight() / 4);
    } else {
        picture.Load(path, type);
        dpi = static_cast<long>(picture.GetWidth() / 4);
    }
    // A picture that cannot be made or saved puts nothing in: the picture file
    // may still hold another image's.
    if (!picture.IsValid()) {
        const std::string why =
            TakesAsThermal(path) ? NoPictureReason(ActiveImage(), kind) : "it could not be read";
        WriteLog("DlgOrxWord::InsertImg() no picture of [" + path + "] in its place: " + why);
        return;
    }
    if (!PutPicture(picture, dpi, placeholder))
        WriteLog("DlgOrxWord::InsertImg() no picture of [" + path + "] in its place: the " +
                 "picture file [" + m_strBmpFile +
                 "] could not be written: " + picture.GetLastError());
}

bool AuditWordReport::TakesAsThermal(const std::string& path) const {
    return CxFileName(path).IsThermalExt();
}

int AuditWordReport::AttachmentSection() const {
    // The results page is the project's, filled from its records: no other
    // file's page is made from it, so such a file has no page here.
    return -1;
}

void AuditWordReport::ThermalPages(const std::string& path, const std::string& title) {
    if (!m_bTestArea)
        return;
    SetStatus(Prefix() + " Export Test Area");
    CxImage* image = ActiveImage();
    const std::string dot = TemplatePath(ATestArea);
    if (!dot.empty() && image && (image->Is_ORX_ExtImage() || image->Is_ORX_IntImage()) &&
        image->GetNumROI() > 0) {
        PlaceTemplate(dot);
        PagePictures(path, ATestArea);
        ReplaceTAData2Word(title);
        ClearAuditPlaceholders();
        ReplaceData2Word(title);
    }
    ProgressStep();
}

void AuditWordReport::ReplaceTAData2Word(std::string) {
    CxImage* image = ActiveImage();
    if (!image || !image->IsThermalImage() || image->GetNumROI() <= 0)
        return;
    const bool outside = image->Is_ORX_ExtImage();
    if (!outside && !image->Is_ORX_IntImage())
        return;
    One("[E_ESPO]", outside ? "Parete esterna" : "Parete interna");
    std::int16_t n = 1;
    for (const ROI_ELEM* roi = image->GetROINext(nullptr); roi; roi = image->GetROINext(roi)) {
        // Every ROI uses up its number, found or not, points and lines too.
        One("[E_N]", report::Int4(n));
        n = static_cast<std::int16_t>(n + 1);
        const std::string name = roi->GetName();
        const auto grid = std::find_if(theApp.m_orxGrids.begin(), theApp.m_orxGrids.end(),
                                       [&](const orxGrid& g) { return g.m_data.TAName == name; });
        if (grid == theApp.m_orxGrids.end())
            continue;
        const orxGridData& d = grid->m_data;
        // Temperatures as the run stored them, in Celsius whatever the display unit.
        One("[E_NA]", name);
        One("[E_CP]", report::Int4(d.WallId));
        One("[E_C2]", report::Int4(d.ListIndex));
        One("[E_AR]", Fixed("%5.2f", outside ? d.AreaOut : d.AreaIn));
        One("[E_TAI]", Fixed("%5.2f", d.Tai));
        One("[E_TAE]", Fixed("%5.2f", d.Tae));
        One("[E_TPI]", Fixed("%5.2f", d.Twi));
        One("[E_TPE]", Fixed("%5.2f", d.Twe));
        One("[E_HCOR]", Fixed("%5.2f", d.Hc));
        One("[E_KS]", Fixed("%5.2f", d.KS));
        One("[E_HI]", Fixed("%5.2f", d.Hi));
        One("[E_HE]", Fixed("%5.2f", d.He));
        One("[E_U]", Fixed("%5.2f", d.Ugrid));
        One("[E_Q]", Fixed("%5.2f", d.Dispersion));
        One("[E_ERR]", theApp.GetProcessStatusText(d.Status));
    }
}

void AuditWordReport::ReplaceProjectData2Word() {
    SetStatus(std::string("Progetto") + " Export dati");
    const Progetto& p = theApp.m_Progetto;
    One("[EU_COM]", p.ubi_comune);
    One("[EU_IND]", p.ubi_indirizzo);
    One("[EU_CAP]", p.ubi_cap);
    One("[EU_PRO]", p.ubi_provincia);
    One("[EU_ANNO]", p.edi_anno);
    One("[EU_DEST]", p.edi_dest_uso);
    One("[EU_TIPC]", p.edi_tipo_costruzione);
    One("[EU_TIPE]", p.edi_tipo_edilizia);
    One("[E_ZON]", p.com_zonaclima);
    // Degree-days as a whole number, cut toward zero.
    const double gg = p.com_gradigiorno;
    const long days = std::isfinite(gg) && std::fabs(gg) < static_cast<double>(INT_MAX)
                          ? static_cast<long>(std::trunc(gg))
                          : 0;
    One("[E_GG]", Int(days));
    One("[E_VOL]", Fixed("%.1f", p.edi_volume));
    One("[E_SUP]", Fixed("%.1f", p.edi_supdisperde));
    One("[E_SCA]", Fixed("%.1f", p.edi_supcalpesta));
    One("[E_SV]", Fixed("%.1f", p.edi_rapp_sv));
    One("[EC_PRP]", p.cli_qualifica);
    One("[EC_NOM]", p.cli_nominativo);
    One("[EC_IND]", p.cli_indirizzo);
    One("[EC_COM]", p.cli_comune);
    One("[EC_CAP]", p.cli_cap);
    One("[EC_PRO]", p.cli_provincia);
    One("[EC_CF]", p.cli_cf_piva);
    // The k-th wall fills the k-th row of the table; walls beyond the rows find none.
    for (const ParetiRecord& w : theApp.m_Pareti) {
        One("[E_N]", Int(w.id_parete));
        One("[E_UP]", Fixed("%.2f", w.trasmittanza));
        One("[E_UL]", Fixed("%.2f", p.WallLimit));
        One("[E_SP]", Fixed("%.2f", w.superficie));
        One("[E_ERR]", Limit(w.trasmittanza, p.WallLimit));
    }
    for (const FinestreRecord& f : theApp.m_Finestre) {
        One("[F_N]", Int(f.id_finestra));
        One("[F_UF]", Fixed("%.2f", f.trasmittanza));
        One("[F_UL]", Fixed("%.2f", p.WindowLimit));
        One("[F_SP]", Fixed("%.2f", f.superficie));
        One("[F_ERR]", Limit(f.trasmittanza, p.WindowLimit));
    }
    One("[UG_MED]", Fixed("%.2f", p.Ug));
    One("[UG_LIM]", Fixed("%.2f", p.Uglim));
    One("[CC_TRA]", Fixed("%.2f", p.UgRatio));
    One("[CC_SUP]", Fixed("%.1f", p.TotalSurface));
    const Tecnico& t = theApp.m_Tecnico;
    One("[ET_ALBO]", t.tec_iscrizione);
    One("[ET_NOM]", t.tec_nominativo);
    One("[ET_IND]", t.tec_indirizzo);
    One("[ET_COM]", t.tec_comune);
    One("[ET_CAP]", t.tec_cap);
    One("[ET_PRO]", t.tec_provincia);
    One("[ET_DATA]", t.tec_nascita);
    One("[ET_CF]", t.tec_cf_piva);
    ProgressStep();
}

void AuditWordReport::ClearAuditPlaceholders() {
    // The building totals are left out on purpose: typed elsewhere they stay as typed.
    for (const char* find :
         {"[E_ESPO]",  "[E_NA]",    "[E_CP]",    "[E_C2]",    "[E_AR]",   "[E_TAI]",  "[E_TAE]",
          "[E_TPI]",   "[E_TPE]",   "[E_HCOR]",  "[E_KS]",    "[E_HI]",   "[E_HE]",   "[E_Q]",
          "[E_U]",     "[E_N]",     "[E_UP]",    "[E_UL]",    "[E_SP]",   "[E_ERR]",  "[F_N]",
          "[F_UF]",    "[F_UL]",    "[F_SP]",    "[F_ERR]",   "[E_ZON]",  "[E_GG]",   "[E_VOL]",
          "[E_SUP]",   "[E_SCA]",   "[E_SV]",    "[EU_IND]",  "[EU_COM]", "[EU_CAP]", "[EU_PRO]",
          "[EU_ANNO]", "[EU_DEST]", "[EU_TIPC]", "[EU_TIPE]", "[EC_PRP]", "[EC_NOM]", "[EC_IND]",
          "[EC_COM]",  "[EC_CAP]",  "[EC_PRO]",  "[EC_CF]",   "[ET_NOM]", "[ET_IND]", "[ET_COM]",
          "[ET_CAP]",  "[ET_PRO]",  "[ET_CF]",   "[ET_ALBO]", "[ET_DATA]"})
        ReplaceAll(find, "");
}

void AuditWordReport::ProjectPage(int section, const std::string& opening) {
    const std::string dot = TemplatePath(section);
    if (dot.empty())
        return;
    // The opening template is the page already there: it is filled in place.
    if (dot != opening)
        AppendPage(dot);
    else
        m_Doc.ClearSearchStart();
    ReplaceProjectData2Word();
    ClearAuditPlaceholders();
}

void AuditWordReport::AfterFilePages(const std::string& opening) {
    if (m_bResults)
        ProjectPage(AResults, opening);
    if (m_bCertificate)
        ProjectPage(ACertificate, opening);
}

void AuditWordReport::StartSummary(const std::string& opening) {
    const std::string dot = TemplatePath(ASummary);
    if (!dot.empty() && dot != opening)
        AppendPage(dot);
    else
        m_Doc.ClearSearchStart();
}
