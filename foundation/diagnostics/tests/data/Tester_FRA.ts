<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>LanguageModule</name>
    <message>
        <source>Version</source>
        <translation>3.1.0.42</translation>
    </message>
</context>
<context>
    <name>LanguageTest</name>
    <message>
        <source>Fehler</source>
        <translation>Erreur</translation>
    </message>
</context>
</TS>
