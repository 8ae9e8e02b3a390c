"""Finds folders that link a folder of a later layer group of the top CMakeLists.txt.

A folder may name, in its `tarven_library` lists (`DEPS`, `PUBLIC`, `TEST_DEPS`,
`GPU_TEST_DEPS`), its fuzz targets' `DEPS` and its `target_link_libraries` calls, the
targets of its own layer group and of earlier ones. A testing library (`app-framework-testing`)
is its folder's; packages' targets (`Eigen3::Eigen`) are of no folder.
"""

from dataclasses import dataclass

from .build_graph import BuildGraph


@dataclass
class LayerFinding:
    path: str
    line: int
    where: str
    folder: str
    layer: str
    name: str
    owner_folder: str
    owner_layer: str

    def message(self):
        owner = self.name if self.owner_folder.rsplit("/", 1)[-1] == self.name else f"{self.name} of {self.owner_folder}"
        return (f"{self.path}:{self.line}: {self.folder} ({self.layer}) names {owner} ({self.owner_layer}) "
                f"in {self.where}, a later layer")


def check_layers(graph: BuildGraph):
    findings = []
    for folder in graph.folders.values():
        for link in folder.links:
            target = graph.targets.get(link.name)
            if target is None:
                continue
            owner = graph.folders[target.folder]
            if owner.rank > folder.rank:
                findings.append(LayerFinding(f"{folder.path}/CMakeLists.txt", link.line, link.where, folder.path,
                                             folder.layer, link.name, owner.path, owner.layer))
    return findings
