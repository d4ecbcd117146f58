// Prints the user tables of an Access file as JSON, read with the independent mdb-reader package:
// {"tables":[{"name","columns":[{"name","type","size","autoLong"}],"rows":[{...}]}]}.
// Binary values are written as hex text, dates as ISO text. Used by the writer's tests.
import MDBReader from "mdb-reader";
import { readFileSync } from "fs";

const reader = new MDBReader(readFileSync(process.argv[2]));
const tables = [];
for (const name of reader.getTableNames()) {
  const table = reader.getTable(name);
  const columns = table.getColumns().map((c) => ({ name: c.name, type: c.type, size: c.size, autoLong: c.autoLong }));
  const rows = table.getData().map((row) => {
    const out = {};
    for (const [k, v] of Object.entries(row)) {
      if (Buffer.isBuffer(v)) out[k] = v.toString("hex");
      else if (v instanceof Date) out[k] = v.toISOString();
      else out[k] = v;
    }
    return out;
  });
  tables.push({ name, rowCount: table.rowCount, columns, rows });
}
process.stdout.write(JSON.stringify({ tables }));
