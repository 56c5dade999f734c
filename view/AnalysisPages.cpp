/*
 * Computes what the tool window's analysis pages show: profile curves and histograms loaded into a
 * GraphModel, field-of-view labels, checks on typed input and a text dump of a perspective record.
 * A GraphModel is set up in a fixed order: mode, clear, range, count, then values per point.
 * Temperatures go through the caller's ToUnit. Typed numbers are read by LeadingNumber, which
 * ignores the locale.
 */
#include "view/AnalysisPages.h"

#include "platform/thalix/CxImage.h"
#include "view/GraphModel.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <vector>

namespace analysis {
namespace {

// Output longer than the buffer is cut to 511 characters by vsnprintf, which still ends it with a
// terminator.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The leading number of a text, as atof reads it, in the C locale; 0 when
// there is none.
double LeadingNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 0.0;
    // from_chars rejects a leading '+', so one plus sign is skipped here; from_chars also ignores
    // the locale, so " 12.5m" reads 12.5 and "abc" reads 0.
    if (text[i] == '+')
        ++i;
    double v = 0.0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    // Text out of range for a double also gives 0. from_chars does accept "inf" and "nan", which
    // callers have to screen out.
    return r.ec == std::errc() ? v : 0.0;
}

// Packs the colour with red in the low byte: red 0x01, green 0x10, blue 0x20 give 0x201001.
std::uint32_t ToColorRef(const RGBQUAD& c) {
    return std::uint32_t(c.rgbRed) | (std::uint32_t(c.rgbGreen) << 8) |
           (std::uint32_t(c.rgbBlue) << 16);
}

} // namespace

ProfileChoice CountProfiles(const CxImage* image, int index) {
    if (!image)
        return {0, index};
    ProfileChoice c;
    c.count = image->IsThermalImage() ? int(image->GetNumROI(ROI_LINE, true)) : 0;
    // min comes before max, so a count of 0 still gives index 0; with 3 profiles, index 5 becomes
    // 2 and -1 becomes 0.
    c.index = std::max(0, std::min(index, c.count - 1));
    return c;
}

void LoadProfile(GraphModel& graph, const ROI_ELEM* roi, const ToUnit& toUnit) {
    // Mode and Clear come first, so a null or empty ROI still leaves an empty curve graph.
    graph.SetMode(GraphModel::kCurve);
    graph.Clear();
    if (!roi || roi->m_profile.segments.empty())
        return;
    graph.SetRange(toUnit(roi->m_min), toUnit(roi->m_max));
    std::vector<float> samples;
    // Segments of 3 and 2 samples give 5 samples and starts {3}.
    std::vector<std::size_t> starts; // where each segment after the first begins
    for (const auto& segment : roi->m_profile.segments) {
        if (!samples.empty())
            starts.push_back(samples.size());
        samples.insert(samples.end(), segment.begin(), segment.end());
    }
    const std::size_t n = samples.size();
    const std::size_t m = std::min<std::size_t>(n, GraphModel::kMaxPoints);
    graph.SetCount(int(m));
    std::size_t next = 0;
    for (std::size_t k = 0; k < m; ++k) {
        // Point k stands for the samples from first up to last; with n = 2m each point covers two
        // samples and shows the first of them. When n is at most the limit, m equals n and every
        // point is one sample.
        const std::size_t first = k * n / m, last = (k + 1) * n / m;
        graph.SetValue(int(k), toUnit(samples[first]));
        bool marker = false;
        // next only moves forward, so each segment start is counted once; several starts falling
        // in one point give a single marker.
        while (next < starts.size() && starts[next] < last) {
            marker = true;
            ++next;
        }
        if (marker)
            graph.SetMarker(int(k), 1);
    }
}

std::string ProfilePageText(int index, int count, const std::string& profileWord,
                            const std::string& noProfile) {
    if (count <= 0)
        return noProfile;
    return profileWord + Format(" %d/%d", index + 1, count);
}

// Scans bins 2 to 253. A filled bin followed by an empty one looks at most six bins ahead (below
// 254) for the next filled bin. If one is found, the empty bins from p to p+6 get the mean of the
// two, and the scan resumes after it. For example, c[9]=10, c[10]=c[11]=0 and c[12]=20 give
// c[10]=c[11]=15. A gap of more than six empty bins is left alone.
void FillHistogramGaps(std::array<long, 256>& c) {
    int p = 2;
    while (p < 254) {
        if (c[std::size_t(p - 1)] > 0 && c[std::size_t(p)] == 0) {
            int q = -1;
            for (int j = p + 1; j <= p + 6 && j < 254; ++j)
                if (c[std::size_t(j)] > 0) {
                    q = j;
                    break;
                }
            if (q >= 0) {
                const long fill = (c[std::size_t(p - 1)] + c[std::size_t(q)]) / 2;
                for (int j = p; j <= std::min(p + 6, 255); ++j)
                    if (c[std::size_t(j)] == 0)
                        c[std::size_t(j)] = fill;
                p = q + 1;
                continue;
            }
        }
        ++p;
    }
}

void LoadHistogram(GraphModel& graph, CxImage* image, bool logScale, const ToUnit& toUnit) {
    graph.SetMode(GraphModel::kBars);
    graph.Clear();
    if (!image) {
        graph.SetRange(0, 256);
        return;
    }
    // Deleting the selection first makes Histogram count every pixel.
    image->SelectionDelete();
    std::array<long, 256> red{}, green{}, blue{}, grey{};
    image->Histogram(red.data(), green.data(), blue.data(), grey.data());
    double lower = 0, upper = 256;
    // Without a thermal image with QUVA data, the range stays 0..256 pixel levels rather than
    // temperatures.
    if (image->IsThermalImage() && image->GetQUVAData()) {
        lower = toUnit(image->GetQUVAData()->GetRangeMin());
        upper = toUnit(image->GetQUVAData()->GetRangeMax());
    }
    graph.SetRange(lower, upper);
    graph.SetCount(256);
    if (std::fabs(upper - lower) < 8)
        FillHistogramGaps(grey);
    for (int i = 0; i < 256; ++i) {
        graph.SetColor(i, ToColorRef(image->GetPaletteColor(std::uint8_t(i))));
        const double count = double(grey[std::size_t(i)]);
        // On the log scale an empty bin is 0 high and 99 pixels are 2 high.
        graph.SetValue(i, logScale ? std::log10(count + 1) : count);
    }
}

std::array<std::string, 8> ComputeFov(const FovSettings& s, const FovWords& words) {
    // Angles are converted to radians, and the field is 2·d·tan(angle/2): 21.7° at 10 m gives H
    // 3.8 m, and 16.4° gives V 2.9 m. One pixel's footprint uses the angle divided by the pixel
    // count: 21.7/320 at 10 m is about 0.0118 m.
    const double h = s.fovH / 180 * std::numbers::pi, v = s.fovV / 180 * std::numbers::pi;
    const double d = s.distance;
    const double fieldW = 2 * d * std::tan(h / 2), fieldH = 2 * d * std::tan(v / 2);
    const double pixW = 2 * d * std::tan(h / s.pixH / 2), pixH = 2 * d * std::tan(v / s.pixV / 2);
    std::array<std::string, 8> l;
    l[0] = s.camera;
    l[1] = Format("%s %.1f\u00b0(H) %.1f\u00b0 (V)", words.lens.c_str(), s.fovH, s.fovV);
    l[2] = Format("%s %d(H) x %d(V) pixel", words.sensor.c_str(), s.pixH, s.pixV);
    l[3] = Format("%s %.1f m", words.distance.c_str(), d);
    l[4] = Format("H: %.1f m", fieldW);
    l[5] = Format("V: %.1f m", fieldH);
    // If either side is under 1 m, both are shown in millimetres, so the defaults give "12x12 mm".
    l[6] = pixW < 1 || pixH < 1 ? Format("%.0fx%.0f mm", pixW * 1000, pixH * 1000)
                                : Format("%.1fx%.1f m", pixW, pixH);
    // Tiles are rounded up, with at least one each way: a 10x5 m target on a 3.8x2.9 m field needs
    // 3x2 = 6 images. Without a target, l[7] stays empty.
    if (s.dimH > 0 && s.dimV > 0) {
        const double across = std::max(1.0, std::ceil(s.dimH / fieldW));
        const double down = std::max(1.0, std::ceil(s.dimV / fieldH));
        // Counts an int cannot hold are not shown rather than converted.
        if (across * down <= double(INT_MAX))
            l[7] =
                Format("%s (H,V): %.1fx%.1f m   %s %d(H)x%d(V) = %d", words.target.c_str(), s.dimH,
                       s.dimV, words.images.c_str(), int(across), int(down), int(across * down));
    }
    return l;
}

double DistanceFromText(const std::string& text, double current) {
    const double d = LeadingNumber(text);
    // isfinite turns away the "inf" that from_chars accepts; "0", "-3" and "abc" keep current.
    return d > 0 && std::isfinite(d) ? d : current;
}

bool IsFovInputValid(const std::string& fovH, const std::string& fovV, const std::string& pixH,
                     const std::string& pixV, const std::string& dimH, const std::string& dimV) {
    // Pixel counts are truncated, so "99.9" fails, while angles are not, so "0.5" fails but "1.0"
    // passes.
    auto integer = [](const std::string& t) { return std::trunc(LeadingNumber(t)); };
    return LeadingNumber(fovH) >= 1 && LeadingNumber(fovV) >= 1 && integer(pixH) >= 100 &&
           integer(pixV) >= 100 && LeadingNumber(dimH) >= 0 && LeadingNumber(dimV) >= 0;
}

std::string DumpHomography(const ASF& a) {
    std::string out = "DATI OMOGRAFIA\r\n";
    // Every LF inside a text becomes CR LF and a CR LF is added at the end, so formats ending in
    // "\n" leave a blank line after them.
    auto line = [&out](const std::string& text) {
        for (char c : text) {
            if (c == '\n')
                out += '\r';
            out += c;
        }
        out += "\r\n";
    };
    line(Format("FLAGS %c %c %c %c %c %c", a.flags[0], a.flags[1], a.flags[2], a.flags[3],
                a.flags[4], a.flags[5]));
    line(Format("Rettangolo Clip (%d,%d)-(%d,%d)", int(a.rect.top), int(a.rect.left),
                int(a.rect.bottom), int(a.rect.right)));
    auto lines = [&](const ASF::LineSet& set) {
        // The count is clamped to 0..kMaxLines so it cannot index past the point arrays. Parallel
        // sets print no residuals.
        const int n = std::clamp(set.count, 0, ASF::kMaxLines);
        if (set.parallel)
            line("Rette parallele");
        for (int i = 0; i < n; ++i) {
            const POINT s = set.start[std::size_t(i)], e = set.end[std::size_t(i)];
            if (set.parallel)
                line(Format("LINE [%d](%d,%d)-(%d,%d)", i + 1, int(s.x), int(s.y), int(e.x),
                            int(e.y)));
            else
                line(Format("LINE [%d](%d,%d)-(%d,%d) - Res[%8.3lf]", i + 1, int(s.x), int(s.y),
                            int(e.x), int(e.y), set.residual[std::size_t(i)]));
        }
    };
    line(Format("Linee Orizzontali - nlmax %d", a.horizontal.nlmax));
    line(Format("Punto di Fuga (%8.3lf,%8.3lf)", a.horizontal.vanishX, a.horizontal.vanishY));
    lines(a.horizontal);
    line(Format("Linee Verticali - nlmax %d\n", a.vertical.nlmax));
    line(Format("Punto di Fuga (%8.3lf, %8.3lf)", a.vertical.vanishX, a.vertical.vanishY));
    lines(a.vertical);
    line(Format("f_g_flag %d", a.f_g_flag));
    line(Format("Collimazioni Rapporto XY - npmax %d", a.npmax));
    // The ratio lines are clamped the same way, against kMaxRatioLines.
    for (int i = 0; i < std::clamp(a.nRatio, 0, ASF::kMaxRatioLines); ++i) {
        const POINT s = a.ratioStart[std::size_t(i)], e = a.ratioEnd[std::size_t(i)];
        line(Format("LINE [%d] (%d,%d)-(%d,%d)", i + 1, int(s.x), int(s.y), int(e.x), int(e.y)));
    }
    line(Format("Scala %8.3lf", a.scale));
    line(Format("Punto Scala Media(%d,%d)", int(a.meanScalePoint.x), int(a.meanScalePoint.y)));
    line(Format("Base rettangolo(%d,%d) - (%d,%d)", int(a.rect.left), int(a.rect.top),
                int(a.rect.right), int(a.rect.bottom)));
    line(Format("Limiti rettangolo(%d,%d) - (%d,%d)", int(a.limits.left), int(a.limits.top),
                int(a.limits.right), int(a.limits.bottom)));
    line("VARIABILI OMOGRAFIA");
    const auto& s = a.s;
    const auto& r = a.r;
    const auto& ir = a.ir;
    const auto& i = a.i;
    line(Format("As [%8.3lf] Bs [%8.3lf] Cs [%8.3lf]", s[0], s[1], s[2]));
    line(Format("Ds [%8.3lf] Es [%8.3lf] Fs [%8.3lf]", s[3], s[4], s[5]));
    line(Format("G [%8.3lf] H [%8.3lf]\n", s[6], s[7]));
    // The r array prints six coefficients; s, ir and i print eight each.
    line(Format("Ar [%8.3lf] Br [%8.3lf] Cr [%8.3lf]", r[0], r[1], r[2]));
    line(Format("Dr [%8.3lf] Er [%8.3lf] Fr [%8.3lf]\n", r[3], r[4], r[5]));
    line(Format("Air [%8.3lf] Bir [%8.3lf] Cir [%8.3lf]", ir[0], ir[1], ir[2]));
    line(Format("Dir [%8.3lf] Eir [%8.3lf] Fir [%8.3lf]", ir[3], ir[4], ir[5]));
    line(Format("Gir [%8.3lf] Hir [%8.3lf]\n", ir[6], ir[7]));
    line(Format("Ai [%8.3lf] Bi [%8.3lf] Ci [%8.3lf]", i[0], i[1], i[2]));
    line(Format("Di [%8.3lf] Ei [%8.3lf] Fi [%8.3lf]", i[3], i[4], i[5]));
    line(Format("Gi [%8.3lf] Hi [%8.3lf]\n", i[6], i[7]));
    line(Format("lamx [%8.3lf] lamy [%8.3lf]\n", a.lamx, a.lamy));
    return out;
}

} // namespace analysis
