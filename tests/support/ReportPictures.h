#pragma once

#include "platform/office/ZipPackage.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "support/OfficeFixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// The pictures of a Word report in the order they stand, read back from its
// parts, and whether python-docx finds every one within the text width of the
// first section's page.
inline std::vector<CxImage> ReportPictures(const std::string& docx, bool& fitting) {
    const char* list = R"(
import sys, docx
d = docx.Document(sys.argv[1])
s = d.sections[0]
room = s.page_width - s.left_margin - s.right_margin
print(all(p.width <= room for p in d.inline_shapes))
for p in d.inline_shapes:
    print(d.part.related_parts[p._inline.graphic.graphicData.pic.blipFill.blip.embed].partname[1:])
)";
    std::istringstream lines(RunPythonOnReport(list, {docx}));
    std::string line;
    std::getline(lines, line);
    fitting = line == "True";
    ZipPackage package;
    std::string error;
    EXPECT_TRUE(package.Load(docx, error)) << error;
    std::vector<CxImage> pictures;
    while (std::getline(lines, line)) {
        const std::string* bytes = package.Find(line);
        pictures.emplace_back();
        EXPECT_TRUE(bytes &&
                    pictures.back().Decode(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                           bytes->size(), kFormatPng))
            << line;
    }
    return pictures;
}

// Columns whose pixels differ between two pictures of one size.
inline std::vector<long> DifferingColumns(const CxImage& a, const CxImage& b) {
    std::vector<long> columns;
    for (long x = 0; x < long(a.GetWidth()); ++x)
        for (long y = 0; y < long(a.GetHeight()); ++y) {
            const RGBQUAD p = a.GetPixelColor(x, y), q = b.GetPixelColor(x, y);
            if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue) {
                columns.push_back(x);
                break;
            }
        }
    return columns;
}

// The widths of the pictures of a PDF page by page, in inches: pdftohtml
// places each at its size in points.
inline const char* kPdfPictureWidths = R"(
def pdf_picture_widths(pdf, folder):
    import subprocess, xml.etree.ElementTree as ET
    subprocess.run(['pdftohtml', '-xml', '-zoom', '1', '-q', pdf, folder + '/pictures'],
                   check=True, capture_output=True)
    root = ET.parse(folder + '/pictures.xml').getroot()
    return [float(i.get('width')) / 72 for i in root.iter('image')]
)";
