// The stored table of a laptop that cannot fold.
DefinitionBlock ("", "SSDT", 2, "ORLEND", "Clamshel", 1)
{
    Name (\_SB.FOLD, 0)
}
