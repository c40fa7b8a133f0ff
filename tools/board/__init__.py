"""Packs the virtual board's firmware and runs it in the emulator."""
