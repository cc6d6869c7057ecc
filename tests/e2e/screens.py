"""What the end-to-end tests read off a screenshot of the game."""
import os

from PIL import Image, ImageChops, ImageStat

TITLE_AREA = (200, 100, 1080, 860)  # the title picture, clear of the prompt and the frame rate


def bright_pixels(image, box, threshold=200):
    region = image.crop(box).convert("L")
    return sum(1 for value in region.getdata() if value >= threshold)


def difference(image, reference, box):
    return ImageStat.Stat(ImageChops.difference(image.crop(box), reference.crop(box))).mean


def load_title(source_dir):
    return Image.open(os.path.join(source_dir, "dat/image/board/title.png")).convert("RGB")


def title_drift(shot, title):
    """How far `shot` is from the title picture: the largest channel's mean difference."""
    return max(difference(shot, title, TITLE_AREA))
