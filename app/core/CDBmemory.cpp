/*
 * Answers every archive call without storing or finding anything: each method writes one log line
 * naming the call and the id of the record or project, then reports failure. Reads return 0 or
 * false and leave any output list empty, so callers take their missing-row path.
 */
#include "app/core/CDBmemory.h"

#include "app/core/BaseApp.h"

namespace {
void NothingStored(const char* call, const std::string& id) {
    theApp.WriteLog(std::string("CDBmemory::") + call + "(" + id +
                    ") archive not available: nothing stored");
}
} // namespace

int CDBmemory::ReadProgetto(Progetto& record) {
    NothingStored("ReadProgetto", record.id);
    return 0;
}

bool CDBmemory::WriteProgetto(const Progetto& record) {
    NothingStored("WriteProgetto", record.id);
    return false;
}

bool CDBmemory::WriteTecnico(const Tecnico& record) {
    NothingStored("WriteTecnico", record.id);
    return false;
}

bool CDBmemory::ReadPareti(const Progetto& project, std::vector<ParetiRecord>& walls) {
    // Cleared first so a caller never works on rows left from an earlier read.
    walls.clear();
    NothingStored("ReadPareti", project.id);
    return false;
}

bool CDBmemory::ReadFinestre(const Progetto& project, std::vector<FinestreRecord>& windows) {
    windows.clear();
    NothingStored("ReadFinestre", project.id);
    return false;
}

bool CDBmemory::WritePareti(const Progetto& project, const std::vector<ParetiRecord>&) {
    NothingStored("WritePareti", project.id);
    return false;
}

bool CDBmemory::WriteFinestre(const Progetto& project, const std::vector<FinestreRecord>&) {
    NothingStored("WriteFinestre", project.id);
    return false;
}
