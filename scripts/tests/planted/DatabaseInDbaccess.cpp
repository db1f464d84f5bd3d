// A program over the database access that uses the floor above it, the result database at run time. Without
// MORV_PLANT it uses the schema, the floor below it.
#ifdef MORV_PLANT
#include "database/Data.Main.h"
#endif
#include "schema/Schema.Schema.h"

int main()
{
#ifdef MORV_PLANT
    GetSchema();
#endif
    return 0;
}
