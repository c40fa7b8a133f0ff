// The stored table of a laptop that folds into a tablet.
DefinitionBlock ("", "SSDT", 2, "ORLEND", "Convertb", 1)
{
    Name (\_SB.FOLD, 1)
}
