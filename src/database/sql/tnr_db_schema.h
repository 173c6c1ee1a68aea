#pragma once
// The fourteen collections as SQLite tables: "id INTEGER PRIMARY KEY", "getId",
// the collection's own properties as columns, then the embedded MyEntityDBBase
// as "info_*" columns. Unique indexes replace the conflicting row on write.

#include <string>
#include <vector>

class TnrSqlConn;

enum class TnrDbKind { Long, Text };

struct TnrDbProp {
  const char* name;
  TnrDbKind kind;
  bool optional;  // optional properties read back as none when missing
};

struct TnrDbIndexDef {
  const char* name;
  const char* columns;  // column list as written in CREATE INDEX
  bool unique;
};

struct TnrDbCollection {
  const char* name;
  // The collection's own properties in stored order, without "getId" and "info".
  std::vector<TnrDbProp> props;
  std::vector<TnrDbIndexDef> indexes;

  // "id", the props, then the six info columns; the column order rows read in.
  std::string selectColumns() const;
  // INSERT OR REPLACE with "id", "getId", the props and the info columns as parameters ?1...
  std::string insertSql() const;
  std::string quotedName() const;
};

namespace TnrDbSchema {

// Bumped when the stored layout changes incompatibly; a file with a higher
// number was written by a newer program and is never opened.
inline constexpr int kVersion = 1;
// Marks a file as ours, so a foreign SQLite file is refused instead of altered.
inline constexpr int kApplicationId = 0x544E5231;

// The embedded record's columns in stored order.
extern const char* const kInfoColumns[6];

// The fourteen collections in the order the database opens them.
const std::vector<const TnrDbCollection*>& collections();
const TnrDbCollection* byName(const std::string& name);

// Checks the file's identity and version, then creates or completes the tables.
// Throws TnrSqlError with a clear text for a damaged, foreign or newer file,
// before anything is written.
void openOrCreate(TnrSqlConn& conn);

}  // namespace TnrDbSchema
