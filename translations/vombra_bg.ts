<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bg_BG">
<context>
    <name>TAbout</name>
    <message>
        <source>About Vombra</source>
        <translation>Относно Vombra</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Vombra: Dictionary of Synonyms</source>
        <translation>Vombra: речник на синонимите</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Търсене</translation>
    </message>
    <message>
        <source>About Vombra</source>
        <translation>Относно Vombra</translation>
    </message>
    <message>
        <source>Opens the About box: the program&apos;s name and version, its maker and its web site</source>
        <translation>Отваря прозореца „Относно“: името и версията на програмата, нейния автор и уебсайта ѝ</translation>
    </message>
    <message>
        <source>Headwords</source>
        <translation>Заглавни думи</translation>
    </message>
    <message>
        <source>Entry</source>
        <translation>Статия</translation>
    </message>
</context>
<context>
    <name>vombra::Application</name>
    <message>
        <source>An unexpected error occurred</source>
        <translation>Възникна неочаквана грешка</translation>
    </message>
    <message>
        <source>Exception %1 in module %2 at %3.
%4</source>
        <translation>Изключение %1 в модул %2 на адрес %3.
%4</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Грешка в приложението</translation>
    </message>
</context>
<context>
    <name>vombra::PageSanitizer</name>
    <message>
        <source>[The entry is too long: only its beginning is shown.]</source>
        <translation>[Статията е твърде дълга: показано е само началото ѝ.]</translation>
    </message>
</context>
<context>
    <name>vombra::TForm1</name>
    <message>
        <source>Copy</source>
        <translation>Копиране</translation>
    </message>
</context>
</TS>
