// The controllers that the generated device tables refer to. The host's DSDT has neither.
DefinitionBlock ("", "SSDT", 2, "ORLEND", "Scopes", 1)
{
    External (\_SB.PCI0, DeviceObj)

    Device (\_SB.GPI0)
    {
        Name (_HID, "QYX0001")
        Name (_UID, Zero)
    }

    Device (\_SB.PCI0.I2C1)
    {
        Name (_ADR, 0x00150001)
    }
}
