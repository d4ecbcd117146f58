// The properties of every table and field of an Access file as Jackcess reads them (the jar of
// ../shared/tools/jetcheck): the independent reading that tests/access/real_files.py compares
// ours with.
//
//     javac -cp jetcheck.jar -d DIR JetProperties.java
//     java -cp DIR:jetcheck.jar:commons-lang3.jar:commons-logging.jar JetProperties FILE
//
// prints one JSON object: {"TABLE": {"table": {PROPERTY: VALUE, ...}, "columns": {"FIELD":
// {PROPERTY: VALUE, ...}, ...}}, ...} with every property of the maps, as Jackcess gives them
// (Yes/No as true and false, numbers as numbers, texts as strings; a Byte is signed: 255 is -1).
// Linked tables are left out.

import com.healthmarketscience.jackcess.Column;
import com.healthmarketscience.jackcess.Database;
import com.healthmarketscience.jackcess.DatabaseBuilder;
import com.healthmarketscience.jackcess.PropertyMap;
import com.healthmarketscience.jackcess.Table;
import com.healthmarketscience.jackcess.TableMetaData;

import java.io.File;

public class JetProperties {
    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }

    static String value(Object v) {
        if (v == null) return "null";
        if (v instanceof Boolean || v instanceof Number) return String.valueOf(v);
        if (v instanceof byte[]) return quote("bytes:" + ((byte[]) v).length);
        return quote(String.valueOf(v));
    }

    static void map(StringBuilder out, PropertyMap p) {
        out.append('{');
        boolean first = true;
        for (PropertyMap.Property property : p) {
            if (!first) out.append(',');
            first = false;
            out.append(quote(property.getName())).append(':').append(value(property.getValue()));
        }
        out.append('}');
    }

    public static void main(String[] args) throws Exception {
        Database db = new DatabaseBuilder(new File(args[0])).setReadOnly(true).open();
        StringBuilder out = new StringBuilder("{");
        boolean firstTable = true;
        for (String name : db.getTableNames()) {
            TableMetaData md = db.getTableMetaData(name);
            if (md == null || md.isLinked()) continue;
            Table t = db.getTable(name);
            if (t == null) continue;
            if (!firstTable) out.append(',');
            firstTable = false;
            out.append(quote(name)).append(":{\"table\":");
            map(out, t.getProperties());
            out.append(",\"columns\":{");
            boolean firstColumn = true;
            for (Column c : t.getColumns()) {
                if (!firstColumn) out.append(',');
                firstColumn = false;
                out.append(quote(c.getName())).append(':');
                map(out, c.getProperties());
            }
            out.append("}}");
        }
        System.out.println(out.append('}'));
    }
}
