/*
 * Reads and writes an energy audit's records in a SQLite database held by m_db, and closes the
 * file with an optional compaction. Readers bind a key, step through the rows and copy columns
 * into the caller's structs. Writers go through Upsert, which finds an existing row's rowid and
 * then updates it or inserts a new row. Failures reach the error hook and give 0; success gives 1.
 * OpenDBFile must run first: it stores the path that CloseDBFile later uses for the compacted copy
 * and the companion files.
 */
#include "energy/model/CDBmemory.h"

#include "app/imaging/AtomicFile.h"
#include "app/imaging/Utf8Text.h"
#include "platform/db/SqliteStatement.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Two fixed lists of table names. Finestre and Pareti are in both, and the readers below query
// these tables with two different column layouts.
const std::vector<std::string> CDBmemory::kArchiveTables = {"Progetto", "Tecnico", "Pareti",
                                                            "Finestre"};
const std::vector<std::string> CDBmemory::kDataTables = {"Finestre", "tipi_Parete", "Pareti",
                                                         "U_parete", "Confini"};

namespace {
using Value = CDBmemory::Value;
using Field = CDBmemory::Field;

// Visits the variant so that each kind of value reaches its own Bind overload. The index is
// 1-based, matching ?1, ?2 in the SQL.
void BindValue(SqliteStatement& st, int index, const Value& v) {
    std::visit([&](const auto& x) { st.Bind(index, x); }, v);
}

// Cuts a string to the width given for its column at each write, using Utf8Truncate.
Value Text(const std::string& s, std::size_t cut) {
    return Utf8Truncate(s, cut);
}
// Walls and windows are numbered with 16-bit integers in the archive.
Value Short(int v) {
    // The cast wraps values outside 16 bits: 70000 becomes 4464 and 40000 becomes -25536.
    return std::int64_t{static_cast<std::int16_t>(v)};
}

// Base of the companion names: the path without the file name's extension.
std::string CompactionBase(const std::string& path) {
    const fs::path p(path);
    // "dir/arch.mdb" gives "dir/arch", so the companions are "dir/arch_back.mdb" and
    // "dir/arch_old.mdb". A name with no extension, or a bare ".mdb", whose stem equals the file
    // name, is used whole as the base.
    if (!p.has_extension() || p.stem().empty() || p.filename() == p.stem())
        return path;
    return (p.parent_path() / p.stem()).string();
}
} // namespace

// These are the file steps of a compacting close.
CDBmemory::FileOps CDBmemory::DefaultFileOps() {
    FileOps ops;
    ops.remove = [](const std::string& path) {
        std::error_code ec;
        fs::remove(path, ec);
        // A path that is already missing counts as removed. Success needs no error and nothing
        // left at the path, not even a dangling link.
        return !ec && !fs::exists(fs::symlink_status(path, ec));
    };
    // The compacted copy reaches the disk before it takes the archive's name.
    ops.rename = [](const std::string& from, const std::string& to) {
        std::string error;
        // Only the boolean result is used; the error text is discarded.
        return MoveFileIntoPlace(from, to, error);
    };
    ops.keep = [](const std::string& from, const std::string& to) {
        std::error_code ec;
        // A hard link keeps the old data under the second name without copying it. If linking
        // fails, copy_file runs with copy_options::none, which fails when the target exists, so
        // the target must be removed first.
        fs::create_hard_link(from, to, ec);
        if (!ec)
            return true;
        ec.clear();
        fs::copy_file(from, to, fs::copy_options::none, ec);
        return !ec;
    };
    return ops;
}

CDBmemory::CDBmemory() : m_fileOps(DefaultFileOps()) {}

// The hook is kept here for WriteFailed and is also given to the connection. CloseDBFile puts it
// back after its silent compaction.
void CDBmemory::SetErrorHook(ErrorHook hook) {
    m_errorHook = std::move(hook);
    m_db.SetErrorHook(m_errorHook);
}

CDBmemory::~CDBmemory() = default;

// The path is stored only when the open succeeds. After a failed open it is empty, and CloseDBFile
// would then build its companion names from an empty path.
int CDBmemory::OpenDBFile(const std::string& path, const std::vector<std::string>& tables) {
    if (m_db.Open(path, tables)) {
        m_path = path;
        return 1;
    }
    m_path.clear();
    return 0;
}

// With compact 0 the file just closes and the call returns 1. Asking for compaction with no open
// database closes and returns 0. Otherwise, for "a.mdb": remove a_back.mdb and vacuum into it,
// close, replace a_old.mdb with the current a.mdb, then rename a_back.mdb onto a.mdb. On success
// a_old.mdb is left holding the previous contents.
int CDBmemory::CloseDBFile(int compact) {
    const std::string path = m_path;
    if (compact == 0 || !m_db.IsOpen()) {
        m_db.Close();
        return compact == 0 ? 1 : 0;
    }
    const std::string base = CompactionBase(path);
    const std::string back = base + "_back.mdb";
    const std::string old = base + "_old.mdb";

    // The compaction is quiet: the program is closing and the file stays
    // usable whatever happens here.
    SqliteDatabase::ErrorHook quiet;
    // An empty hook reports nothing during the VACUUM.
    m_db.SetErrorHook(quiet);
    // A copy left by an earlier failed close goes first.
    bool ok = m_fileOps.remove(back) && m_db.VacuumInto(back);
    // The connection closes before any file is renamed or linked, so no step works on a file it
    // still holds open. The real hook returns even when the vacuum failed.
    m_db.Close();
    m_db.SetErrorHook(m_errorHook);

    // The previous file gets its second name before the copy replaces it, so
    // at every moment the archive's own name holds a whole database.
    ok = ok && m_fileOps.remove(old) && m_fileOps.keep(path, old);
    // If the copy cannot take the archive's name, the unchanged archive stays and its second name
    // is removed.
    if (ok && !m_fileOps.rename(back, path)) {
        m_fileOps.remove(old);
        ok = false;
    }
    // After any failure no half-made compacted copy stays behind.
    if (!ok)
        m_fileOps.remove(back);
    m_path.clear();
    return ok ? 1 : 0;
}

// An empty id returns 0 without a query, and so does an id with no row. If several rows match,
// each one overwrites the fields, so the last row wins. An error partway through returns 0 with
// some fields already filled. r.id itself is never changed.
int CDBmemory::ReadProgetto(Progetto& r) {
    if (r.id.empty())
        return 0;
    SqliteStatement st(m_db, "SELECT * FROM Progetto WHERE id=?1;");
    st.Bind(1, r.id);
    auto s = st.Next();
    if (s != SqliteStatement::Step::Row)
        return 0;
    for (; s == SqliteStatement::Step::Row; s = st.Next()) {
        r.nome = st.Text("nome");
        r.progetto = st.Text("progetto");
        r.ubi_indirizzo = st.Text("ubi_indirizzo");
        r.ubi_cap = st.Text("ubi_cap");
        r.ubi_comune = st.Text("ubi_comune");
        r.ubi_provincia = st.Text("ubi_provincia");
        r.com_zonaclima = st.Text("com_zonaclima");
        r.edi_anno = st.Text("edi_anno");
        r.edi_dest_uso = st.Text("edi_dest_uso");
        r.edi_tipo_costruzione = st.Text("edi_tipo_costruzione");
        r.edi_tipo_edilizia = st.Text("edi_tipo_edilizia");
        r.com_gradigiorno = st.Double("com_gradigiorno");
        r.edi_volume = st.Double("edi_volume");
        r.edi_supdisperde = st.Double("edi_supdisperde");
        r.edi_supcalpesta = st.Double("edi_supcalpesta");
        r.edi_rapp_sv = st.Double("edi_rapp_sv");
        r.cli_qualifica = st.Text("cli_qualifica");
        r.cli_nominativo = st.Text("cli_nominativo");
        r.cli_indirizzo = st.Text("cli_indirizzo");
        r.cli_cap = st.Text("cli_cap");
        r.cli_comune = st.Text("cli_comune");
        r.cli_provincia = st.Text("cli_provincia");
        r.cli_cf_piva = st.Text("cli_cf_piva");
    }
    return s == SqliteStatement::Step::Done ? 1 : 0;
}

// The id is set on r even when the read then fails.
int CDBmemory::ReadTecnico(const std::string& id, Tecnico& r) {
    r.id = id;
    return ReadTecnico(r);
}

int CDBmemory::ReadTecnico(Tecnico& r) {
    if (r.id.empty())
        return 0;
    SqliteStatement st(m_db, "SELECT * FROM Tecnico WHERE id=?1;");
    st.Bind(1, r.id);
    auto s = st.Next();
    if (s != SqliteStatement::Step::Row)
        return 0;
    for (; s == SqliteStatement::Step::Row; s = st.Next()) {
        r.tec_qualifica = st.Text("tec_qualifica");
        r.tec_nascita = st.Text("tec_nascita");
        r.tec_nominativo = st.Text("tec_nominativo");
        r.tec_indirizzo = st.Text("tec_indirizzo");
        r.tec_cap = st.Text("tec_cap");
        r.tec_comune = st.Text("tec_comune");
        r.tec_provincia = st.Text("tec_provincia");
        r.tec_cf_piva = st.Text("tec_cf_piva");
        r.tec_iscrizione = st.Text("tec_iscrizione");
    }
    return s == SqliteStatement::Step::Done ? 1 : 0;
}

namespace {
// Runs a reader's statement, appending one element per row through fill.
template <class T, class Fill> int ReadRows(SqliteStatement& st, std::vector<T>& list, Fill fill) {
    auto s = st.Next();
    if (s != SqliteStatement::Step::Row)
        return 0;
    for (; s == SqliteStatement::Step::Row; s = st.Next()) {
        T row;
        fill(st, row);
        list.push_back(std::move(row));
    }
    return s == SqliteStatement::Step::Done ? 1 : 0;
}
} // namespace

// The list is cleared even when projectId is empty and 0 is returned.
int CDBmemory::ReadPareti(const std::string& projectId, std::vector<ParetiRecord>& walls) {
    walls.clear();
    if (projectId.empty())
        return 0;
    // In the order the rows were added, as new walls are appended.
    SqliteStatement st(m_db, "SELECT * FROM Pareti WHERE id=?1 ORDER BY rowid;");
    st.Bind(1, projectId);
    return ReadRows(st, walls, [](SqliteStatement& q, ParetiRecord& w) {
        w.id_parete = q.Int("id_parete");
        w.tipologia = q.Text("tipologia");
        w.materiale = q.Text("materiale");
        w.descrizione = q.Text("descrizione");
        w.confina_con = q.Text("confina_con");
        w.trasmittanza = q.Double("trasmittanza");
        w.superficie = q.Double("superficie");
        w.orx_U = q.Double("orx_U");
        w.orx_numTA = q.Double("orx_numTA");
    });
}

// Same contract as ReadPareti, applied to the project's windows.
int CDBmemory::ReadFinestre(const std::string& projectId, std::vector<FinestreRecord>& windows) {
    windows.clear();
    if (projectId.empty())
        return 0;
    SqliteStatement st(m_db, "SELECT * FROM Finestre WHERE id=?1 ORDER BY rowid;");
    st.Bind(1, projectId);
    return ReadRows(st, windows, [](SqliteStatement& q, FinestreRecord& w) {
        w.id_finestra = q.Int("id_finestra");
        w.tipologia = q.Text("tipologia");
        w.descrizione = q.Text("descrizione");
        w.trasmittanza = q.Double("trasmittanza");
        w.superficie = q.Double("superficie");
    });
}

// Runs after a failed select or write in Upsert and Delete. It does nothing when no hook is set.
void CDBmemory::WriteFailed() {
    // The statement's error was shown already; the connection's last error
    // follows, as it always has.
    if (m_errorHook)
        m_errorHook(m_db.LastError());
}

// The keys fill ?1..?k in the where text, and the fields fill ?1..?n in a second statement. Table
// and column names are pasted into the SQL; only values are bound. For fields {id, nome}, a found
// row gives "UPDATE t SET id=?1, nome=?2 WHERE rowid=?3;" and a missing one gives "INSERT INTO t
// (id, nome) VALUES (?1, ?2);".
int CDBmemory::Upsert(const char* table, const std::string& where, const std::vector<Value>& keys,
                      const std::vector<Field>& fields) {
    std::int64_t rowid = 0;
    bool found = false;
    {
        SqliteStatement sel(m_db,
                            std::string("SELECT rowid FROM ") + table + " WHERE " + where + ";");
        for (std::size_t i = 0; i < keys.size(); ++i)
            BindValue(sel, static_cast<int>(i + 1), keys[i]);
        // Only the first step counts. Done means no match, which leads to an insert.
        const auto s = sel.Next();
        if (s == SqliteStatement::Step::Error) {
            WriteFailed();
            return 0;
        }
        // With several rows of the key the first one is edited.
        found = s == SqliteStatement::Step::Row;
        if (found)
            rowid = sel.Int64("rowid");
    }
    std::string sql;
    if (found) {
        sql = std::string("UPDATE ") + table + " SET ";
        for (std::size_t i = 0; i < fields.size(); ++i)
            sql += (i ? ", " : "") + std::string(fields[i].column) + "=?" + std::to_string(i + 1);
        sql += " WHERE rowid=?" + std::to_string(fields.size() + 1) + ";";
    } else {
        std::string values;
        sql = std::string("INSERT INTO ") + table + " (";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            sql += (i ? ", " : "") + std::string(fields[i].column);
            values += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        sql += ") VALUES (" + values + ");";
    }
    SqliteStatement st(m_db, sql);
    for (std::size_t i = 0; i < fields.size(); ++i)
        BindValue(st, static_cast<int>(i + 1), fields[i].value);
    if (found)
        st.Bind(static_cast<int>(fields.size() + 1), rowid);
    if (!st.Run()) {
        WriteFailed();
        return 0;
    }
    return 1;
}

// An empty id returns 0 and leaves the database untouched. Strings are cut to their column widths;
// numbers are stored as they are.
int CDBmemory::WriteProgetto(const Progetto& r) {
    if (r.id.empty())
        return 0;
    return Upsert("Progetto", "id=?1", {r.id},
                  {{"id", r.id},
                   {"nome", Text(r.nome, 100)},
                   {"Progetto", Text(r.progetto, 100)},
                   {"ubi_indirizzo", Text(r.ubi_indirizzo, 200)},
                   {"ubi_cap", Text(r.ubi_cap, 50)},
                   {"ubi_comune", Text(r.ubi_comune, 200)},
                   {"ubi_provincia", Text(r.ubi_provincia, 2)},
                   {"com_zonaclima", Text(r.com_zonaclima, 1)},
                   {"cli_qualifica", Text(r.cli_qualifica, 50)},
                   {"cli_nominativo", Text(r.cli_nominativo, 200)},
                   {"cli_indirizzo", Text(r.cli_indirizzo, 200)},
                   {"cli_cap", Text(r.cli_cap, 10)},
                   {"cli_comune", Text(r.cli_comune, 200)},
                   {"cli_provincia", Text(r.cli_provincia, 2)},
                   {"cli_cf_piva", Text(r.cli_cf_piva, 50)},
                   {"com_gradigiorno", r.com_gradigiorno},
                   {"edi_volume", r.edi_volume},
                   {"edi_supdisperde", r.edi_supdisperde},
                   {"edi_supcalpesta", r.edi_supcalpesta},
                   {"edi_rapp_sv", r.edi_rapp_sv},
                   {"edi_anno", Text(r.edi_anno, 50)},
                   {"edi_dest_uso", Text(r.edi_dest_uso, 200)},
                   {"edi_tipo_costruzione", Text(r.edi_tipo_costruzione, 200)},
                   {"edi_tipo_edilizia", Text(r.edi_tipo_edilizia, 200)}});
}

// Same contract as WriteProgetto. The lookup uses the full id, while the stored id is cut to 50.
int CDBmemory::WriteTecnico(const Tecnico& r) {
    if (r.id.empty())
        return 0;
    return Upsert("Tecnico", "id=?1", {r.id},
                  {{"id", Text(r.id, 50)},
                   {"tec_qualifica", Text(r.tec_qualifica, 50)},
                   {"tec_nascita", Text(r.tec_nascita, 50)},
                   {"tec_nominativo", Text(r.tec_nominativo, 200)},
                   {"tec_indirizzo", Text(r.tec_indirizzo, 200)},
                   {"tec_cap", Text(r.tec_cap, 10)},
                   {"tec_comune", Text(r.tec_comune, 100)},
                   {"tec_provincia", Text(r.tec_provincia, 2)},
                   {"tec_cf_piva", Text(r.tec_cf_piva, 50)},
                   {"tec_iscrizione", Text(r.tec_iscrizione, 50)}});
}

// An empty list returns 1. The first wall that fails stops the loop with 0; walls written before
// it stay unless the caller runs this inside Transaction.
int CDBmemory::WritePareti(const std::string& projectId, const std::vector<ParetiRecord>& walls) {
    if (projectId.empty())
        return 0;
    for (const ParetiRecord& w : walls) {
        // The key is looked up as it is stored, so a number beyond 16 bits
        // finds its own row again instead of adding one at every save.
        const Value key = Short(w.id_parete);
        if (!Upsert("Pareti", "(id=?1) AND (id_parete=?2)", {projectId, key},
                    {{"id", projectId},
                     {"id_parete", key},
                     {"tipologia", Text(w.tipologia, 200)},
                     {"materiale", Text(w.materiale, 200)},
                     {"descrizione", Text(w.descrizione, 200)},
                     {"confina_con", Text(w.confina_con, 50)},
                     {"superficie", w.superficie},
                     {"trasmittanza", w.trasmittanza},
                     {"orx_U", w.orx_U},
                     {"orx_numTA", w.orx_numTA}}))
            return 0;
    }
    return 1;
}

int CDBmemory::WriteFinestre(const std::string& projectId,
                             const std::vector<FinestreRecord>& windows) {
    if (projectId.empty())
        return 0;
    for (const FinestreRecord& w : windows) {
        // The window number gets the same 16-bit key treatment as the wall number in WritePareti.
        const Value key = Short(w.id_finestra);
        if (!Upsert("Finestre", "(id=?1) AND (id_finestra=?2)", {projectId, key},
                    {{"id", projectId},
                     {"id_finestra", key},
                     {"descrizione", Text(w.descrizione, 200)},
                     {"tipologia", Text(w.tipologia, 200)},
                     {"superficie", w.superficie},
                     {"trasmittanza", w.trasmittanza}}))
            return 0;
    }
    return 1;
}

// Removes every row of the project from the table. SQLite matches the column name ID without
// regard to case. An empty id returns 0.
int CDBmemory::Delete(const char* table, const std::string& projectId) {
    if (projectId.empty())
        return 0;
    SqliteStatement st(m_db, std::string("DELETE FROM ") + table + " WHERE ID=?1;");
    st.Bind(1, projectId);
    if (!st.Run()) {
        WriteFailed();
        return 0;
    }
    return 1;
}

// BEGIN IMMEDIATE takes the write lock at once, so a competing writer fails here rather than
// partway through the steps. The steps must return exactly 1; any other value, or a failed COMMIT,
// rolls everything back and returns 0.
int CDBmemory::Transaction(const std::function<int()>& steps) {
    if (!m_db.Execute("BEGIN IMMEDIATE;"))
        return 0;
    if (steps() == 1 && m_db.Execute("COMMIT;"))
        return 1;
    // The steps reported their own errors; a rollback that fails leaves
    // SQLite to undo the open transaction when the connection closes.
    m_db.Execute("ROLLBACK;");
    return 0;
}

int CDBmemory::DeletePareti(const std::string& projectId) {
    return Delete("Pareti", projectId);
}

int CDBmemory::DeleteFinestre(const std::string& projectId) {
    return Delete("Finestre", projectId);
}

// The boundary type is matched against the ID column, and rows come sorted by ambiente without
// regard to case.
int CDBmemory::ReadConfini(std::vector<ConfiniRecord>& list, int boundaryType) {
    list.clear();
    SqliteStatement st(m_db, "SELECT * FROM Confini WHERE ID=?1 ORDER BY ambiente COLLATE NOCASE;");
    st.Bind(1, boundaryType);
    return ReadRows(st, list, [](SqliteStatement& q, ConfiniRecord& c) {
        c.ambiente = q.Text("ambiente");
        c.fTi = q.Double("fTi");
    });
}

// Unlike ReadFinestre, it has no project filter, orders by id and reads a different set of
// columns.
int CDBmemory::ReadFinestreTab(std::vector<FinestreTab>& list) {
    list.clear();
    SqliteStatement st(m_db, "SELECT * FROM Finestre ORDER BY id;");
    return ReadRows(st, list, [](SqliteStatement& q, FinestreTab& f) {
        f.id = q.Int("id");
        f.descrizione = q.Text("descrizione");
        f.g = q.Double("g");
        f.Uv = q.Double("Uv");
        f.legno = q.Double("legno");
        f.plastica = q.Double("plastica");
        f.met_con = q.Double("met_con");
        f.met_senza = q.Double("met_senza");
    });
}

namespace {
// Shared by ReadTipiParete and ReadParetiTab; both read only id and descrizione.
void FillType(SqliteStatement& q, tipi_Parete& t) {
    t.id = q.Int("id");
    t.descrizione = q.Text("descrizione");
}
} // namespace

int CDBmemory::ReadTipiParete(std::vector<tipi_Parete>& list) {
    list.clear();
    SqliteStatement st(m_db, "SELECT * FROM tipi_Parete ORDER BY id;");
    return ReadRows(st, list, FillType);
}

// Selects the Pareti rows whose tipo matches and fills them as tipi_Parete records, in id order.
int CDBmemory::ReadParetiTab(std::vector<tipi_Parete>& list, int wallType) {
    list.clear();
    SqliteStatement st(m_db, "SELECT * FROM Pareti WHERE tipo=?1 ORDER BY id;");
    st.Bind(1, wallType);
    return ReadRows(st, list, FillType);
}

// Gives one wall's thickness and U pairs, sorted by ascending spessore.
int CDBmemory::ReadUParete(std::vector<U_parete>& list, int wall) {
    list.clear();
    SqliteStatement st(m_db, "SELECT * FROM U_parete WHERE ID=?1 ORDER BY spessore;");
    st.Bind(1, wall);
    return ReadRows(st, list, [](SqliteStatement& q, U_parete& u) {
        u.spessore = q.Double("spessore");
        u.U = q.Double("U");
    });
}
