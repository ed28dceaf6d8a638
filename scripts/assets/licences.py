"""The licence texts of the asset folder: the Debian copyright files of the font packages,
the Apache 2.0 text, and the note on our own work."""

import shutil

import common

COPIES = {
    "licenses/Noto.txt": "/usr/share/doc/fonts-noto-core/copyright",
    "licenses/WenQuanYi.txt": "/usr/share/doc/fonts-wqy-microhei/copyright",
    "licenses/Apache-2.0.txt": "/usr/share/common-licenses/Apache-2.0",
    "licenses/Jura.txt": "/usr/share/doc/fonts-jura/copyright",
    "licenses/Tarvo.txt": str(common.SOURCES / "licenses" / "Tarvo.txt"),
}


def build(out_dir):
    for entry in common.entries("licences"):
        shutil.copyfile(COPIES[entry["path"]], common.output(out_dir, entry["path"]))
