/*
 * Failure objects extend the common header, whose keys stay in front because the JSON type keeps
 * insertion order.
 */
#include "report/jsonobject.h"

namespace regrid2x {

json object_header(int schema_version) { return {{"schema_version", schema_version}, {"version", REGRID2X_VERSION}}; }

std::string json_line(const json& object) { return object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

std::string failure_object(int schema_version, int status, std::string_view diagnostic) {
  // Drops one line feed at most: "a\n" becomes "a", while inner ones stay and are escaped by the
  // dump.
  if (!diagnostic.empty() && diagnostic.back() == '\n') diagnostic.remove_suffix(1);
  json failure = object_header(schema_version);
  failure["status"] = status;
  failure["diagnostic"] = std::string(diagnostic);
  return json_line(failure);
}

}  // namespace regrid2x
