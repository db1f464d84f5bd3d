#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class TSchema;

// The result database's schema "MorvelData" as the program uses it: built from the embedded
// description, with its header record (the program's version), its table and lookup views and every
// caption made, then put into the user's language where a language file lies beside the program. Main
// thread only.
class TSchemaLoader
{
public:
    // ESchema when the embedded description cannot be built.
    TSchemaLoader();
    ~TSchemaLoader();

    TSchema &Schema() const { return *FSchema; }
    // Reads "MorvelData.Local_XX.xml" from the program folder (XX: the first two letters of the locale's
    // abbreviated language name, "DE", "EN"); without that file the texts stay as they are.
    void LoadLocal(std::uint32_t locale);

    // The language file of a locale (a Windows locale number) in the program folder; empty for a
    // locale without name.
    static QString LocalFileName(std::uint32_t locale);

private:
    std::unique_ptr<TSchema> FSchema;
};
