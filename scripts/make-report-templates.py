#!/usr/bin/env python3
"""Writes the default Word report templates (.dotx), one per report section.

Usage: make-report-templates.py OUTPUT_FOLDER
The files are byte-for-byte the same on every run (fixed entry times and order),
so the copies kept in resources/templates can be checked against this script.
Each name starts with the prefix its section's template list looks for.
"""
import sys
import zipfile
from xml.sax.saxutils import escape

W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
WP = 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing'


def para(text='', bold=False, size=None, center=False, page_break=False):
    ppr = '<w:pPr><w:jc w:val="center"/></w:pPr>' if center else ''
    rpr = ''
    if bold or size:
        rpr = '<w:rPr>' + ('<w:b/>' if bold else '') + \
              (f'<w:sz w:val="{size}"/>' if size else '') + '</w:rPr>'
    run = f'<w:r>{rpr}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>' if text else ''
    brk = '<w:r><w:br w:type="page"/></w:r>' if page_break else ''
    return f'<w:p>{ppr}{run}{brk}</w:p>'


def cell(text, width, bold=False, size=None):
    # A cell holds one paragraph per line of its text.
    paras = ''.join(para(t, bold=bold, size=size) for t in text.split('\n'))
    return f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/></w:tcPr>{paras}</w:tc>'



def table(rows, widths, header=False, size=None):
    borders = ''.join(f'<w:{e} w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
                      for e in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV'))
    out = [f'<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>{borders}'
           '</w:tblBorders></w:tblPr><w:tblGrid>']
    out += [f'<w:gridCol w:w="{w}"/>' for w in widths]
    out.append('</w:tblGrid>')
    for i, row in enumerate(rows):
        out.append('<w:tr>' + ''.join(cell(t, w, bold=header and i == 0, size=size)
                                      for t, w in zip(row, widths)) + '</w:tr>')
    out.append('</w:tbl>')
    return ''.join(out)


def pairs(rows):
    return table(rows, [3000, 6000])


ROI_HEADER = ['N.', 'X', 'Y', 'Emiss.', 'Type', 'TMed', 'TMax', 'TMin', 'Dev', 'Note']
ROI_ROW = ['[R_N]', '[R_X]', '[R_Y]', '[R_EM]', '[R_T]', '[R_TMED]', '[R_TMAX]', '[R_TMIN]',
           '[R_TDEV]', '[R_NOTE]']
ROI_WIDTHS = [600, 700, 700, 800, 900, 900, 900, 900, 800, 1600]

IMAGE_DATA = [
    ['File', '[QUVA_FNAME]'],
    ['Size (pixel)', '[QUVA_DX] x [QUVA_DY]'],
    ['Date / time', '[QUVA_DATE] [QUVA_TIME]'],
    ['T.max', '[QUVA_TMAX] [QUVA_TU]'],
    ['T.min', '[QUVA_TMIN] [QUVA_TU]'],
    ['T.med', '[QUVA_TMED] [QUVA_TU]'],
    ['Dev.St.', '[QUVA_TDEV]'],
    ['Emiss', '[QUVA_EMISS]'],
    ['Memo', '[QUVA_MEMO]'],
]


def cover():
    return (para('Thermographic report', bold=True, size=44, center=True) + para() +
            pairs([['Project', '[QUVA_WORK]'], ['Date', '[QUVA_WDATA]'],
                   ['Customer', '[QUVA_WCUST]'], ['Note', '[QUVA_WNOTE]']]))


def image():
    return (para('[QUVA_FNAME]', bold=True, size=28) + para('[QUVA_IMGSCL]', center=True) +
            para() + pairs(IMAGE_DATA + [['Note', '[QUVA_NOTE]']]) + para() +
            para('[QUVA_IMGVIS]', center=True))


def roi():
    return (para('[QUVA_FNAME]', bold=True, size=28) + para('[QUVA_IMGROI]', center=True) +
            para() + table([ROI_HEADER] + [ROI_ROW] * 10, ROI_WIDTHS, header=True) + para() +
            pairs(IMAGE_DATA))


def profile():
    return (para('[QUVA_FNAME]', bold=True, size=28) + para('[QUVA_IMGPROF]', center=True) +
            para() + para('[QUVA_GFXPROF]', center=True) + para() +
            table([ROI_HEADER, ROI_ROW], ROI_WIDTHS, header=True))


def attachment():
    return (para('[QUVA_FNAME]', bold=True, size=28) + para('[QUVA_IMAGE]', center=True) +
            para() + pairs([['Size (pixel)', '[QUVA_DX] x [QUVA_DY]']]))


def summary():
    # Two records a page, as each picture is 4 inches high; each record takes
    # the first placeholders still unfilled.
    record = (para('[QUVA_IMAGE]', center=True) +
              para('[QUVA_FNAME]  [QUVA_DATE] [QUVA_TIME]', bold=True, center=True) +
              para('T.max [QUVA_TMAX] [QUVA_TU]  T.min [QUVA_TMIN] [QUVA_TU]  '
                   'T.med [QUVA_TMED] [QUVA_TU]  Emiss [QUVA_EMISS]', center=True))
    return para('Summary', bold=True, size=32) + record + para() + record


# The energy audit's report: a cover, a page per wall thermogram, the results,
# the certificate and the summary. Each row of a table takes the next test
# area, wall or window, so a page holds up to ten of each.
AUDIT_ROWS = 10


def small_table(rows, widths):
    return table(rows, widths, header=True, size=16)


def audit_cover():
    return (para('Diagnosi energetica', bold=True, size=44, center=True) + para() +
            para('Analisi termografica delle pareti', size=28, center=True) + para() +
            pairs([['Progetto', '[QUVA_WORK]'], ['Data', '[QUVA_WDATA]'],
                   ['Cliente', '[QUVA_WCUST]'], ['Note', '[QUVA_WNOTE]']]))


def audit_test_area():
    # Units stand in the header: the rows no test area fills stay blank.
    header = ['N.', 'Test area', 'Parete\npos.', 'Area\nm\u00b2', 'Aria int.\nest.\n\u00b0C',
              'Parete int.\nest.\n\u00b0C', 'Hc\nKS\nW/m\u00b2K', 'Hi\nHe\nW/m\u00b2K',
              'U W/m\u00b2K\nQ W/m\u00b2', 'Esito']
    row = ['[E_N]', '[E_NA]', '[E_CP]\n[E_C2]', '[E_AR]', '[E_TAI]\n[E_TAE]', '[E_TPI]\n[E_TPE]',
           '[E_HCOR]\n[E_KS]', '[E_HI]\n[E_HE]', '[E_U]\n[E_Q]', '[E_ERR]']
    widths = [450, 1000, 800, 800, 1100, 1100, 1200, 1200, 1200, 1000]
    return (para('[QUVA_FNAME] - [E_ESPO]', bold=True, size=28) +
            para('[QUVA_IMGROI]', center=True) + para() +
            pairs([['Data / ora', '[QUVA_DATE] [QUVA_TIME]'],
                   ['T.max / T.min', '[QUVA_TMAX] [QUVA_TU] / [QUVA_TMIN] [QUVA_TU]'],
                   ['Emissivit\u00e0', '[QUVA_EMISS]']]) + para() +
            small_table([header] + [row] * AUDIT_ROWS, widths))


BUILDING = [
    ['Comune', '[EU_COM]'], ['Indirizzo', '[EU_IND]'], ['CAP', '[EU_CAP]'],
    ['Provincia', '[EU_PRO]'], ['Anno di costruzione', '[EU_ANNO]'],
    ['Destinazione d\'uso', '[EU_DEST]'], ['Tipo di costruzione', '[EU_TIPC]'],
    ['Tipo di edilizia', '[EU_TIPE]'], ['Zona climatica', '[E_ZON]'],
    ['Gradi giorno', '[E_GG]'], ['Volume', '[E_VOL] m\u00b3'],
    ['Superficie disperdente', '[E_SUP] m\u00b2'], ['Superficie calpestabile', '[E_SCA] m\u00b2'],
    ['Rapporto S/V', '[E_SV]'],
]
CUSTOMER = [
    ['Qualifica', '[EC_PRP]'], ['Nominativo', '[EC_NOM]'], ['Indirizzo', '[EC_IND]'],
    ['Comune', '[EC_COM]'], ['CAP', '[EC_CAP]'], ['Provincia', '[EC_PRO]'],
    ['C.F. / P.IVA', '[EC_CF]'],
]
TOTALS = [
    ['Trasmittanza media edificio', '[UG_MED] W/m\u00b2K'],
    ['Limite di zona', '[UG_LIM] W/m\u00b2K'],
    ['Rapporto con il limite', '[CC_TRA]'],
    ['Superficie totale', '[CC_SUP] m\u00b2'],
]
TECHNICIAN = [
    ['Iscrizione albo', '[ET_ALBO]'], ['Nominativo', '[ET_NOM]'], ['Indirizzo', '[ET_IND]'],
    ['Comune', '[ET_COM]'], ['CAP', '[ET_CAP]'], ['Provincia', '[ET_PRO]'],
    ['Data di nascita', '[ET_DATA]'], ['C.F. / P.IVA', '[ET_CF]'],
]


def walls_and_windows():
    widths = [1000, 1700, 1700, 1700, 3500]
    units = ['U\nW/m\u00b2K', 'U limite\nW/m\u00b2K', 'Superficie\nm\u00b2', 'Esito']
    walls = [['Parete'] + units] + \
        [['[E_N]', '[E_UP]', '[E_UL]', '[E_SP]', '[E_ERR]']] * AUDIT_ROWS
    windows = [['Finestra'] + units] + \
        [['[F_N]', '[F_UF]', '[F_UL]', '[F_SP]', '[F_ERR]']] * AUDIT_ROWS
    return (para('Pareti', bold=True) + small_table(walls, widths) + para() +
            para('Finestre', bold=True) + small_table(windows, widths))


def audit_results():
    return (para('Risultati', bold=True, size=32) + para('Edificio', bold=True) +
            pairs(BUILDING) + para() + walls_and_windows() + para() +
            para('Edificio nel complesso', bold=True) + pairs(TOTALS))


def audit_certificate():
    return (para('Attestato', bold=True, size=32) + para('Edificio', bold=True) +
            pairs(BUILDING) + para() + para('Committente', bold=True) + pairs(CUSTOMER) +
            para() + para('Risultato', bold=True) + pairs(TOTALS) + para() +
            para('Tecnico', bold=True) + pairs(TECHNICIAN))


TEMPLATES = {
    'cope_orx.dotx': cover,
    'img_orx.dotx': image,
    'roi_orx.dotx': roi,
    'prof_orx.dotx': profile,
    'all_orx.dotx': attachment,
    'ind_orx.dotx': summary,
    'orx_cope.dotx': audit_cover,
    'orx_ta.dotx': audit_test_area,
    'orx_rel.dotx': audit_results,
    'orx_att.dotx': audit_certificate,
    'orx_ind.dotx': summary,
}

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/'
    'vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"/>'
    '</Types>')
ROOT_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
DOC_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>')
SECTION = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" '
           'w:bottom="1134" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/></w:sectPr>')


def document(body):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:document xmlns:w="{W}" xmlns:r="{R}" xmlns:wp="{WP}"><w:body>'
            f'{body}{SECTION}</w:body></w:document>')


def write(path, body):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in (('[Content_Types].xml', CONTENT_TYPES), ('_rels/.rels', ROOT_RELS),
                           ('word/document.xml', document(body)),
                           ('word/_rels/document.xml.rels', DOC_RELS)):
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data.encode('utf-8'))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, make in TEMPLATES.items():
        write(f'{sys.argv[1]}/{name}', make())


if __name__ == '__main__':
    main()
