#pragma once

#include <string>
#include <vector>

// Rows of the energy audit's archive that the project commands carry.
struct Progetto {
    std::string id; // the project's id
};
struct Tecnico {
    std::string id;
};
struct ParetiRecord {
    int id_parete = 0;
};
struct FinestreRecord {
    int id_finestra = 0;
};

// The energy audit's archive database. Until the audit's own database layer
// is built, this one keeps nothing: reads find no row, writes store nothing,
// and every call says so in the log.
class CDBmemory {
public:
    virtual ~CDBmemory() = default;
    // Non-zero when the row of the record's id was found and read.
    virtual int ReadProgetto(Progetto& record);
    virtual bool WriteProgetto(const Progetto& record);
    virtual bool WriteTecnico(const Tecnico& record);
    virtual bool ReadPareti(const Progetto& project, std::vector<ParetiRecord>& walls);
    virtual bool ReadFinestre(const Progetto& project, std::vector<FinestreRecord>& windows);
    virtual bool WritePareti(const Progetto& project, const std::vector<ParetiRecord>& walls);
    virtual bool WriteFinestre(const Progetto& project, const std::vector<FinestreRecord>& windows);
};
