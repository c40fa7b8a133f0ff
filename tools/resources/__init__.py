"""Build-time packers for strings, images and other files that go into an image."""
